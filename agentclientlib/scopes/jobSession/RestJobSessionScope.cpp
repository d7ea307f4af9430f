/*
 * Implements the job session scope over the backup agent's REST API: every method builds a
 * CRestTarget, calls through Api() and converts the answer with CJobSessionDataConv. List methods
 * share List, which appends the sort text from the sort-type scope, and count methods read a bare
 * number. Find methods return null on a 404, and their Get twins turn that null into an error
 * through FoundOrThrow. Log lookups also pass each message's text to the response's gate, and Stop
 * posts a JSON body that is built before the request is sent.
 */
#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"

#include <stdexcept>

#include "agentclientlib/scopes/enums/EnumScopes.h"
#include "http/RestApiClient.h"
#include "internal/AnswerTexts.h"
#include "internal/DataConvHelpers.h"
#include "scopes/enums/EnumDataConvs.h"
#include "scopes/jobSession/JobSessionDataConv.h"

namespace agentclientlib {

using internal::CJobSessionDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
namespace dto = internal::dto;

namespace {

// The answer of a lookup converted; nothing when the backup agent answered 404.
template <class Dto>
auto FindOne(const CRestApiClient& api, const CRestTarget& target) {
    // A 404 gives an empty response, which is passed on as a null object so that the
    // pointer-returning FromDto yields nullptr. Other statuses are handled inside
    // CallOkOrNotFound.
    const auto response = api.CallOkOrNotFound("GET", target);
    // Only DTO types whose FromDto returns a pointer fit here. A value overload, such as the queue
    // entry, would throw on a 404 instead of returning nothing.
    return CJobSessionDataConv::FromDto(response ? CRestApiClient::Read<dto::Object<Dto>>(*response) : nullptr);
}

// The wire number of a session type; an unsupported type fails before any request.
std::string TypeText(const EJobSessionType& type) {
    // Example: a type whose wire number is 3 is sent as the text "3".
    return std::to_string(dto::EnumNumber(*internal::CJobSessionTypeDataConv::ToDto(type)));
}

// An empty text is no filter: its key is left out.
template <std::size_t N>
CRestTarget& QueryIfNotEmpty(CRestTarget& target, const char (&key)[N], const std::string& value) {
    // Returns the same target, so the caller can keep chaining Query calls after it.
    if (!value.empty()) target.Query(key, value);
    return target;
}

std::uint64_t Count(const CRestApiClient& api, const CRestTarget& target) {
    // The answer body is a bare unsigned number and is dereferenced directly.
    return *api.CallRead<dto::UInt64>("GET", target);
}

}  // namespace

// sortTypeScope must not be null, because every list call dereferences it.
CRestJobSessionScope::CRestJobSessionScope(std::shared_ptr<internal::CRestClientData> clientData,
                                           std::shared_ptr<CRestDbSortTypeScope> sortTypeScope)
    : CRestScope(std::move(clientData)),
      m_sortTypeScope(std::move(sortTypeScope)) {}

CRestJobSessionScope::~CRestJobSessionScope() = default;

// ---- lists: the filter is in the target; the sort text is asked for on every call ----

namespace {

// Takes the target by value so callers can pass a temporary chain. The sort key is appended last,
// after limit.
CRestJobSessionScope::Sessions List(const CRestApiClient& api, CRestDbSortTypeScope& sortTypeScope, CRestTarget target,
                                    const EDbSortType& sort) {
    // The backup agent's own text, encoded like any other value.
    QueryIfNotEmpty(target, "sort", sortTypeScope.ToStr(sort));
    // Each element goes through the pointer-returning session converter, so a null element yields
    // an empty pointer rather than an error. A missing required member in any element fails the
    // whole list.
    return internal::FromDtoList(api.CallRead<dto::Vector<dto::Object<dto::CJobSessionDto>>>("GET", target),
                                 [](const auto& session) { return CJobSessionDataConv::FromDto(session); });
}

}  // namespace

CRestJobSessionScope::Sessions CRestJobSessionScope::FindAll(std::uint64_t limit, const std::uint64_t& usn,
                                                             const EDbSortType& sort) {
    // For usn 10 and limit 50 the query carries usn=10 and limit=50, followed by sort when its
    // text is not empty.
    return List(Api(), *m_sortTypeScope,
                CRestTarget("/job-sessions").Query("usn", std::to_string(usn)).Query("limit", std::to_string(limit)),
                sort);
}

CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByType(const EJobSessionType& type, std::uint64_t limit,
                                                                   const std::uint64_t& usn, const EDbSortType& sort) {
    // TypeText runs while the target is being built, before List, so an unsupported type throws
    // without contacting the agent.
    return List(Api(), *m_sortTypeScope,
                CRestTarget("/job-sessions")
                    .Query("type", TypeText(type))
                    .Query("usn", std::to_string(usn))
                    .Query("limit", std::to_string(limit)),
                sort);
}

CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByJobId(const CUuid& jobId, std::uint64_t limit,
                                                                    const std::uint64_t& usn, const EDbSortType& sort) {
    return List(Api(), *m_sortTypeScope,
                CRestTarget("/job-sessions")
                    .Query("job-id", jobId.ToStrNoBraces())
                    .Query("usn", std::to_string(usn))
                    .Query("limit", std::to_string(limit)),
                sort);
}

CRestJobSessionScope::Sessions CRestJobSessionScope::FindNOlderByJobId(const CUuid& jobId, const CUuid& olderThanId,
                                                                       std::uint64_t limit, const EDbSortType& sort) {
    // This filter pages by session id instead of usn, so no usn key is sent.
    return List(Api(), *m_sortTypeScope,
                CRestTarget("/job-sessions")
                    .Query("job-id", jobId.ToStrNoBraces())
                    .Query("older-than-id", olderThanId.ToStrNoBraces())
                    .Query("limit", std::to_string(limit)),
                sort);
}

CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByRetriedSessionId(const CUuid& retriedSessionId,
                                                                               std::uint64_t limit,
                                                                               const std::int64_t& fromTimeUtc,
                                                                               const EDbSortType& sort) {
    // Bounded by a signed start time rather than by usn.
    return List(Api(), *m_sortTypeScope,
                CRestTarget("/job-sessions")
                    .Query("retried-session-id", retriedSessionId.ToStrNoBraces())
                    .Query("from-time-utc", std::to_string(fromTimeUtc))
                    .Query("limit", std::to_string(limit)),
                sort);
}

CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByJobName(const std::string& jobName, std::uint64_t limit,
                                                                      const std::uint64_t& usn,
                                                                      const EDbSortType& sort) {
    CRestTarget target("/job-sessions");
    // With an empty jobName the key is left out, so the request equals FindAll's with the same usn
    // and limit.
    QueryIfNotEmpty(target, "job-name", jobName)
        .Query("usn", std::to_string(usn))
        .Query("limit", std::to_string(limit));
    return List(Api(), *m_sortTypeScope, std::move(target), sort);
}

CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllFromTime(const std::int64_t& fromTimeUtc,
                                                                     std::uint64_t limit, const EDbSortType& sort) {
    return List(Api(), *m_sortTypeScope,
                CRestTarget("/job-sessions")
                    .Query("from-time-utc", std::to_string(fromTimeUtc))
                    .Query("limit", std::to_string(limit)),
                sort);
}

CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByPointId(const CUuid& pointId, std::uint64_t limit,
                                                                      const std::uint64_t& usn,
                                                                      const EDbSortType& sort) {
    return List(Api(), *m_sortTypeScope,
                CRestTarget("/job-sessions")
                    .Query("point-id", pointId.ToStrNoBraces())
                    .Query("usn", std::to_string(usn))
                    .Query("limit", std::to_string(limit)),
                sort);
}

// The forms without a limit.
CRestJobSessionScope::Sessions CRestJobSessionScope::FindAll(const std::uint64_t& usn, const EDbSortType& sort) {
    // These forms pass limit 0, so the request still carries "limit=0". The agent decides what 0
    // means.
    return FindAll(0, usn, sort);
}
CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByType(const EJobSessionType& type,
                                                                   const std::uint64_t& usn, const EDbSortType& sort) {
    return FindAllByType(type, 0, usn, sort);
}
CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByJobId(const CUuid& jobId, const std::uint64_t& usn,
                                                                    const EDbSortType& sort) {
    return FindAllByJobId(jobId, 0, usn, sort);
}
CRestJobSessionScope::Sessions CRestJobSessionScope::FindNOlderByJobId(const CUuid& jobId, const CUuid& olderThanId,
                                                                       const EDbSortType& sort) {
    return FindNOlderByJobId(jobId, olderThanId, 0, sort);
}
CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByRetriedSessionId(const CUuid& retriedSessionId,
                                                                               const std::int64_t& fromTimeUtc,
                                                                               const EDbSortType& sort) {
    return FindAllByRetriedSessionId(retriedSessionId, 0, fromTimeUtc, sort);
}
CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByJobName(const std::string& jobName,
                                                                      const std::uint64_t& usn,
                                                                      const EDbSortType& sort) {
    return FindAllByJobName(jobName, 0, usn, sort);
}
CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllFromTime(const std::int64_t& fromTimeUtc,
                                                                     const EDbSortType& sort) {
    return FindAllFromTime(fromTimeUtc, 0, sort);
}
CRestJobSessionScope::Sessions CRestJobSessionScope::FindAllByPointId(const CUuid& pointId, const std::uint64_t& usn,
                                                                      const EDbSortType& sort) {
    return FindAllByPointId(pointId, 0, usn, sort);
}

// ---- counts: no sort order ----

std::uint64_t CRestJobSessionScope::GetNumber(const std::uint64_t& usn) {
    // Counts take no sort key, and the answer is returned as std::uint64_t.
    return Count(Api(), CRestTarget("/job-sessions/number").Query("usn", std::to_string(usn)));
}

std::uint64_t CRestJobSessionScope::GetNumberByType(const EJobSessionType& type, const std::uint64_t& usn) {
    return Count(Api(),
                 CRestTarget("/job-sessions/number").Query("type", TypeText(type)).Query("usn", std::to_string(usn)));
}

std::uint64_t CRestJobSessionScope::GetNumberByJobName(const std::string& jobName, const std::uint64_t& usn) {
    CRestTarget target("/job-sessions/number");
    // An empty jobName counts sessions across all names, like GetNumber with the same usn.
    QueryIfNotEmpty(target, "job-name", jobName).Query("usn", std::to_string(usn));
    return Count(Api(), target);
}

std::uint64_t CRestJobSessionScope::GetNumberFromTime(const std::int64_t& fromTimeUtc) {
    return Count(Api(), CRestTarget("/job-sessions/number").Query("from-time-utc", std::to_string(fromTimeUtc)));
}

// ---- one session, its logs and details ----

std::shared_ptr<SJobSessionData> CRestJobSessionScope::Find(const CUuid& id) {
    // IdNoBraces fills the {} placeholder in the path with the id.
    return FindOne<dto::CJobSessionDto>(Api(), CRestTarget("/job-session/{}").IdNoBraces(id));
}

std::shared_ptr<SJobSessionData> CRestJobSessionScope::Get(const CUuid& id) {
    // Turns a null from Find into an error whose message embeds the id. A session that is present
    // but malformed still fails inside Find with the converter's error.
    return internal::FoundOrThrow(Find(id), "Failed to get job session by id #[", id, "].");
}

std::shared_ptr<SJobSessionData> CRestJobSessionScope::FindLastByJobId(const CUuid& jobId) {
    // The selector goes in the query rather than the path, so FindLastByPointId uses the same path
    // with a different key.
    return FindOne<dto::CJobSessionDto>(Api(),
                                        CRestTarget("/job-session-last-by").Query("job-id", jobId.ToStrNoBraces()));
}

std::shared_ptr<SJobSessionData> CRestJobSessionScope::GetLastByJobId(const CUuid& jobId) {
    return internal::FoundOrThrow(FindLastByJobId(jobId), "Failed to get last job session by job id #[", jobId, "].");
}

std::shared_ptr<SJobSessionData> CRestJobSessionScope::FindLastByPointId(const CUuid& pointId) {
    return FindOne<dto::CJobSessionDto>(Api(),
                                        CRestTarget("/job-session-last-by").Query("point-id", pointId.ToStrNoBraces()));
}

std::shared_ptr<SJobSessionData> CRestJobSessionScope::GetLastByPointId(const CUuid& pointId) {
    return internal::FoundOrThrow(FindLastByPointId(pointId), "Failed to get last job session by point id #[", pointId,
                                  "].");
}

std::shared_ptr<CRestJobSessionScope::LogMessages> CRestJobSessionScope::FindLogs(const CUuid& id) {
    // Not built on FindOne, because the raw response is still needed after conversion to obtain
    // its gate.
    const auto response = Api().CallOkOrNotFound("GET", CRestTarget("/job-session/{}/logs").IdNoBraces(id));
    // A 404 gives null here, which GetLogs turns into an error.
    if (!response) return nullptr;
    auto lines = std::make_shared<LogMessages>(
        internal::FromDtoList(CRestApiClient::Read<dto::Vector<dto::Object<dto::CJobSessionLogMsgDto>>>(*response),
                              [](const auto& line) { return CJobSessionDataConv::FromDto(line); }));
    // The lines become a session's failure message and job details, and are logged.
    const auto gate = Api().GateOf(*response);
    for (auto& line : *lines) {
        // Null lines are skipped. Texts are passed only after the whole list has converted, so a
        // conversion failure passes no text at all.
        if (line) internal::PassTexts(gate, line->text);
    }
    return lines;
}

CRestJobSessionScope::LogMessages CRestJobSessionScope::GetLogs(const CUuid& id) {
    // Dereferences the returned pointer and returns a copy of the list.
    return *internal::FoundOrThrow(FindLogs(id), "Failed to get job session logs by id #[", id, "].");
}

std::shared_ptr<SJobSessionDetailsData> CRestJobSessionScope::FindDetails(const CUuid& id) {
    return FindOne<dto::CJobSessionDetailsDto>(Api(), CRestTarget("/job-session/{}/details").IdNoBraces(id));
}

std::shared_ptr<SJobSessionDetailsData> CRestJobSessionScope::GetDetails(const CUuid& id) {
    return internal::FoundOrThrow(FindDetails(id), "Failed to get job session details by id #[", id, "].");
}

std::shared_ptr<SJobSessionMountDetailsData> CRestJobSessionScope::FindMountDetails(const CUuid& id) {
    return FindOne<dto::CJobSessionMountDetailsDto>(Api(), CRestTarget("/job-session/{}/mount-details").IdNoBraces(id));
}

std::shared_ptr<SJobSessionMountDetailsData> CRestJobSessionScope::GetMountDetails(const CUuid& id) {
    return internal::FoundOrThrow(FindMountDetails(id), "Failed to get job session mount details by id #[", id, "].");
}

std::shared_ptr<SJobSessionProgressDetailsData> CRestJobSessionScope::FindProgressDetails(const CUuid& id) {
    return FindOne<dto::CJobSessionProgressDetailsDto>(Api(),
                                                       CRestTarget("/job-session/{}/progress-details").IdNoBraces(id));
}

std::shared_ptr<SJobSessionProgressDetailsData> CRestJobSessionScope::GetProgressDetails(const CUuid& id) {
    return internal::FoundOrThrow(FindProgressDetails(id), "Failed to get job session progress details by id #[", id,
                                  "].");
}

std::string CRestJobSessionScope::GetLogsDirPath(const CUuid& id) {
    // Read with CallRead rather than CallOkOrNotFound, so this call has no null-on-404 form.
    return *Api().CallRead<dto::String>("GET", CRestTarget("/job-session/{}/logs-dir").IdNoBraces(id));
}

std::list<SJobSessionInQueueInfoData> CRestJobSessionScope::GetQueue() {
    const auto queue =
        Api().CallRead<dto::Vector<dto::Object<dto::CJobSessionInQueueInfoDto>>>("GET", "/job-sessions/queue");
    std::list<SJobSessionInQueueInfoData> entries;
    // Each entry uses the value-returning converter, so a single null entry throws and no partial
    // queue is returned. Entries keep the order of the answer.
    for (const auto& entry : *queue) entries.push_back(CJobSessionDataConv::FromDto(entry));
    return entries;
}

void CRestJobSessionScope::Stop(const CUuid& id, bool force, const std::string& reason) {
    // The body is built first, so a reason the string converter refuses fails before any request
    // is sent.
    const auto body = internal::SRequestBody::Json(CJobSessionDataConv::ToStopDto(force, reason));
    Api().CallOk("POST", CRestTarget("/job-session/{}/stop").IdNoBraces(id), body);
}

}  // namespace agentclientlib
