/*
 * Implements the backup job scope's own requests to the agent, plus the validation reader that the
 * job-kind scopes share. Each operation turns its arguments into a path, query or body, makes one
 * call through Api() and converts the answer into a record. Find-style calls map a not-found
 * answer to an empty result, and Get-style calls turn that into an exception. Validation results
 * and name refusals carry agent texts that pass through the answer's gate before they reach the
 * caller. The schedule, GFS and health-check settings share one GET helper and one PUT helper, and
 * the constructor builds the file-level, volume-level and schedule-helper scopes on the same
 * client data.
 */
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"

#include <stdexcept>

#include "internal/AnswerTexts.h"
#include "internal/CommonDataConv.h"
#include "scopes/backupJob/JobScopeCalls.h"

namespace agentclientlib {

namespace internal {

// The answer is taken with CallOk rather than CallRead because the raw response is still needed
// after the list is read: the gate comes from that same response. A null element is skipped when
// its texts are passed and stays null in the returned list.
ValidationResults ReadValidationResults(const CRestApiClient& api, std::string_view method, const CRestTarget& target,
                                        SRequestBody body) {
    const auto answer = api.CallOk(method, target, std::move(body));
    auto results = ConvertAnswerList<CBackupJobDataConv>(
        CRestApiClient::Read<dto::Vector<dto::Object<dto::CBackupJobValidationResultDto>>>(answer));
    const auto gate = api.GateOf(answer);
    for (auto& result : results) {
        if (result) PassTexts(gate, result->info, result->warn, result->error);
    }
    return results;
}

}  // namespace internal

using internal::CBackupJobDataConv;
using internal::CCommonDataConv;
using internal::CRestTarget;
using internal::SRequestBody;
namespace dto = internal::dto;

namespace {

// This is the only status ValidateName treats as the agent refusing the name rather than as a
// failed call.
constexpr int kStatusNameRefused = 406;

// A job setting read with GET (404: the text + the braced id + "]") or written with PUT
// on the same path, both answering the setting as it now stands.
template <class D, std::size_t N>
auto ReadSetting(const internal::CRestApiClient& api, const char (&path)[N], const CUuid& id, const char* notFound) {
    // A not-found answer throws here, with the message built from notFound, the id and "]", so the
    // getters below don't report a missing setting by returning empty.
    const auto answer = internal::FoundOrThrow(
        api.CallReadOrNotFound<dto::Object<D>>("GET", CRestTarget(path).IdNoBraces(id)), notFound, id, "]");
    return CBackupJobDataConv::FromDto(*answer);
}

template <class R, std::size_t N>
auto WriteSetting(const internal::CRestApiClient& api, const char (&path)[N], const CUuid& id, const R& setting) {
    // The caller's setting is converted once, for the body. The decltype on the next line is
    // unevaluated, so it only names the wire type D used to read the answer and doesn't call ToDto
    // again.
    auto body = SRequestBody::Json(CBackupJobDataConv::ToDto(setting));
    using D = typename decltype(CBackupJobDataConv::ToDto(setting))::element_type;
    return CBackupJobDataConv::FromDto(
        api.CallRead<dto::Object<D>>("PUT", CRestTarget(path).IdNoBraces(id), std::move(body)));
}

}  // namespace

// All three sub-scopes receive this scope's client data, so they send their requests through the
// same client.
CRestBackupJobScope::CRestBackupJobScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)),
      m_fileLevelScope(std::make_shared<CRestFileLevelBackupJobScope>(GetClientData())),
      m_volumeLevelScope(std::make_shared<CRestVolumeLevelBackupJobScope>(GetClientData())),
      m_scheduleHelperScope(std::make_shared<CRestScheduleHelperScope>(GetClientData())) {}

CRestBackupJobScope::~CRestBackupJobScope() = default;

std::shared_ptr<SBackupJobStartResult> CRestBackupJobScope::Start(const CUuid& id,
                                                                  const SBackupJobStartOptions& options) {
    auto body = SRequestBody::Json(CBackupJobDataConv::ToDto(options));
    return CBackupJobDataConv::FromDto(Api().CallRead<dto::Object<dto::CJobStartResultDto>>(
        "POST", CRestTarget("/backup-job/{}/start").IdNoBraces(id), std::move(body)));
}

// The flag is sent as the raw text body produced by BoolToStr, not as a query parameter or JSON.
void CRestBackupJobScope::Delete(const CUuid& id, bool flag) {
    Api().CallOk("DELETE", CRestTarget("/backup-job/{}").IdNoBraces(id),
                 SRequestBody::RawText(CCommonDataConv::BoolToStr(flag)));
}

// The user data goes as a raw text body, not JSON, and GetUserData reads the same path back
// through FromDtoString.
void CRestBackupJobScope::SetUserData(const CUuid& id, const std::string& userData) {
    Api().CallOk("PUT", CRestTarget("/backup-job/{}/user-data").IdNoBraces(id),
                 SRequestBody::RawText(*CCommonDataConv::ToDtoString(userData)));
}

std::string CRestBackupJobScope::GetUserData(const CUuid& id) {
    return CCommonDataConv::FromDtoString(
        Api().CallRead<dto::String>("GET", CRestTarget("/backup-job/{}/user-data").IdNoBraces(id)));
}

// Only a not-found answer gives an empty pointer; every other outcome is left to
// CallReadOrNotFound.
std::shared_ptr<SBackupJobShortInfo> CRestBackupJobScope::Find(const CUuid& id) {
    auto answer = Api().CallReadOrNotFound<dto::Object<dto::CBackupJobShortInfoDto>>(
        "GET", CRestTarget("/backup-job/{}").IdNoBraces(id));
    return answer ? CBackupJobDataConv::FromDto(*answer) : nullptr;
}

// This is the same lookup as Find, but a missing job becomes an exception whose text is the
// prefix, then the id, then "]".
std::shared_ptr<SBackupJobShortInfo> CRestBackupJobScope::Get(const CUuid& id) {
    return internal::FoundOrThrow(Find(id), "Failed to get backup job short info by id #[", id, "]");
}

// Both parameters are always sent. For example, FindAll(sort, false) requests /backup-jobs with
// sort set to ToString(sort) and reverse set to BoolToStr(false).
std::vector<std::shared_ptr<SBackupJobShortInfo>> CRestBackupJobScope::FindAll(EFindAllSort sort, bool reverse) {
    const auto target = CRestTarget("/backup-jobs")
                            .Query("sort", CBackupJobDataConv::ToString(sort))
                            .Query("reverse", CCommonDataConv::BoolToStr(reverse));
    return internal::ConvertAnswerList<CBackupJobDataConv>(
        Api().CallRead<dto::Vector<dto::Object<dto::CBackupJobShortInfoDto>>>("GET", target));
}

// A HEAD on the list path, whose answer is read as a boolean object instead of fetching the list
// itself.
bool CRestBackupJobScope::HasJobs() {
    return CCommonDataConv::FromDto(Api().CallRead<dto::Object<dto::CBooleanDto>>("HEAD", "/backup-jobs"));
}

// The name goes into the path through Text, not IdNoBraces. A name the agent doesn't know gives an
// empty pointer.
std::shared_ptr<CUuid> CRestBackupJobScope::FindIdByName(const std::string& name) {
    auto answer =
        Api().CallReadOrNotFound<dto::Object<dto::CUuidDto>>("GET", CRestTarget("/backup-job/{}/id").Text(name));
    return answer ? std::make_shared<CUuid>(CCommonDataConv::FromDto(*answer)) : nullptr;
}

// The failure text comes from a lambda that puts the name in brackets. For example, an unknown
// name "nightly" gives "Failed to get backup job id by name [nightly]".
CUuid CRestBackupJobScope::GetIdByName(const std::string& name) {
    return *internal::FoundOrThrow(FindIdByName(name),
                                   [&] { return "Failed to get backup job id by name [" + name + "]"; });
}

// Returns true with an empty message when the name is accepted, and false with the agent's text on
// a 406. Clearing the message first keeps a caller's old text from surviving an accepted name.
bool CRestBackupJobScope::ValidateName(const std::string& name, std::string& message) {
    message.clear();
    const auto response =
        Api().Call("GET", CRestTarget("/backup-job/{}/validate").Text(name), internal::CRestApiClient::EAuth::Bearer);
    if (response.status == kStatusNameRefused) {
        // The refusal's text is the agent's: it goes to a user.
        message = CCommonDataConv::FromDtoString(internal::CRestApiClient::Read<dto::String>(response));
        internal::PassTexts(Api().GateOf(response), message);
        return false;
    }
    // Any status other than 406 has to pass RequireOk before the name counts as valid.
    Api().RequireOk(response);
    return true;
}

// The read throws on not found; UpdateJobSchedule writes to the same path.
std::shared_ptr<SScheduleInfo> CRestBackupJobScope::GetJobSchedule(const CUuid& id) {
    return ReadSetting<dto::CScheduleInfoDto>(Api(), "/backup-job/{}/schedule", id,
                                              "Failed to get backup job's schedule by id #[");
}

// The value returned is the agent's answer to the PUT, not the argument that was sent.
std::shared_ptr<SScheduleInfo> CRestBackupJobScope::UpdateJobSchedule(const CUuid& id, const SScheduleInfo& schedule) {
    return WriteSetting(Api(), "/backup-job/{}/schedule", id, schedule);
}

std::shared_ptr<SGfsConfig> CRestBackupJobScope::GetGfsConfig(const CUuid& id) {
    return ReadSetting<dto::CGfsConfigDto>(Api(), "/backup-job/{}/gfs-config", id, "Failed to get gfs config by id #[");
}

std::shared_ptr<SGfsConfig> CRestBackupJobScope::UpdateGfsConfig(const CUuid& id, const SGfsConfig& settings) {
    return WriteSetting(Api(), "/backup-job/{}/gfs-config", id, settings);
}

// Unlike the other GFS calls, validation posts to its own path, and ReadValidationResults passes
// the results' texts through the answer's gate.
std::vector<std::shared_ptr<SBackupJobValidationResult>> CRestBackupJobScope::ValidateGfsConfig(
    const CUuid& id, const SGfsConfig& settings) {
    auto body = SRequestBody::Json(CBackupJobDataConv::ToDto(settings));
    return internal::ReadValidationResults(
        Api(), "POST", CRestTarget("/backup-job/{}/gfs-config-validate").IdNoBraces(id), std::move(body));
}

std::shared_ptr<SHealthCheckInfo> CRestBackupJobScope::GetHealthCheckConfig(const CUuid& id) {
    return ReadSetting<dto::CHealthCheckInfoDto>(Api(), "/backup-job/{}/health-check-config", id,
                                                 "Failed to get health-check config by id #[");
}

std::shared_ptr<SHealthCheckInfo> CRestBackupJobScope::UpdateHealthCheckConfig(const CUuid& id,
                                                                               const SHealthCheckInfo& settings) {
    return WriteSetting(Api(), "/backup-job/{}/health-check-config", id, settings);
}

}  // namespace agentclientlib
