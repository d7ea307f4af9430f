/*
 * A mounted backup on the agent, addressed by its identifier m_id. It answers queries about the
 * mount (source backup, last activity, failed mountpoints, liveness, release state), gives file
 * info and directory listings by path, and detaches or releases the mount. It also creates and
 * looks up two kinds of child scopes, file readers and restore tasks. Each child receives m_id and
 * the shared client data, so its calls land under this mounter's path. Paths travel as raw text
 * bodies, and the Find methods give null when the agent has no such child.
 */
#include "agentclientlib/scopes/fileLevelRestore/RestFlrMounterScope.h"

#include "http/RestApiClient.h"
#include "internal/AnswerTexts.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/fileLevelRestore/FileRestoreDataConv.h"
#include "scopes/fileLevelRestore/IdAnswer.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CFileRestoreDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
using internal::SRequestBody;
namespace dto = internal::dto;

namespace {

// Converts each element of a DTO list with CFileRestoreDataConv::FromDto. The element type decides
// which overload runs, and so the result type.
template <class W>
auto ConvertAll(const W& list) {
    return internal::FromDtoList(list, [](const auto& element) { return CFileRestoreDataConv::FromDto(element); });
}

}  // namespace

CRestFlrMounterScope::CRestFlrMounterScope(const CUuid& id,
                                           const std::shared_ptr<internal::CRestClientData>& clientData)
    : CRestScope(clientData),
      m_id(id) {}

CRestFlrMounterScope::~CRestFlrMounterScope() = default;

CUuid CRestFlrMounterScope::GetOibId() {
    return internal::IdFromAnswer(
        Api().CallRead<dto::String>("GET", CRestTarget("/file-restore/mounter/{}/oib-id").IdNoBraces(m_id)));
}

std::uint64_t CRestFlrMounterScope::GetLastActivitySecs() {
    return *Api().CallRead<dto::UInt64>("GET",
                                        CRestTarget("/file-restore/mounter/{}/last-activity-secs").IdNoBraces(m_id));
}

std::vector<SFlrFailedMountpoint> CRestFlrMounterScope::GetFailedMountpoints() {
    // The whole answer is kept rather than only its parsed body, because the gate below is taken
    // from the same answer.
    const auto answer =
        Api().CallOk("GET", CRestTarget("/file-restore/mounter/{}/failed-mountpoints").IdNoBraces(m_id));
    auto failed = ConvertAll(CRestApiClient::Read<dto::Vector<dto::Object<dto::CFlrFailedMountpointDto>>>(answer));
    // Why a mount failed is an error text for a user.
    const auto gate = Api().GateOf(answer);
    // Mountpoints are taken by reference, so any change PassTexts makes to a reason stays in the
    // returned list.
    for (auto& mountpoint : failed) internal::PassTexts(gate, mountpoint.reason);
    return failed;
}

void CRestFlrMounterScope::Detach() {
    Api().CallOk("POST", CRestTarget("/file-restore/mounter/{}/detach").IdNoBraces(m_id));
}

bool CRestFlrMounterScope::IsAlive() {
    return CCommonDataConv::FromDtoBoolString(
        Api().CallRead<dto::String>("GET", CRestTarget("/file-restore/mounter/{}/is-alive").IdNoBraces(m_id)));
}

bool CRestFlrMounterScope::IsReleased() {
    return CCommonDataConv::FromDtoBoolString(
        Api().CallRead<dto::String>("GET", CRestTarget("/file-restore/mounter/{}/is-released").IdNoBraces(m_id)));
}

void CRestFlrMounterScope::Release() {
    Api().CallOk("POST", CRestTarget("/file-restore/mounter/{}/release").IdNoBraces(m_id));
}

// The path goes as the raw text body of a GET, not inside the target, so only m_id is placed in
// the URL.
SFlrFileInfo CRestFlrMounterScope::GetFileInfo(const std::string& path) {
    return CFileRestoreDataConv::FromDto(Api().CallRead<dto::Object<dto::CFlrFileInfoDto>>(
        "GET", CRestTarget("/file-restore/mounter/{}/file-info").IdNoBraces(m_id), SRequestBody::RawText(path)));
}

std::vector<SFlrDirInfo> CRestFlrMounterScope::ListDir(const std::string& path) {
    // Entries are converted one by one through FromDtoRecordList. Unlike failure reasons, nothing
    // from this answer is passed through a gate.
    return internal::FromDtoRecordList(
        Api().CallRead<dto::Vector<dto::Object<dto::CFlrDirInfoDto>>>(
            "GET", CRestTarget("/file-restore/mounter/{}/list-dir").IdNoBraces(m_id), SRequestBody::RawText(path)),
        [](const auto& entry) { return CFileRestoreDataConv::FromDto(entry); });
}

std::shared_ptr<IRestFlrFileReaderScope> CRestFlrMounterScope::CreateFileReader(const std::string& path) {
    // The path is posted as raw text. The agent answers the new reader's identifier, which
    // together with m_id addresses the reader afterwards.
    const auto id = Api().CallRead<dto::String>(
        "POST", CRestTarget("/file-restore/mounter/{}/file-reader").IdNoBraces(m_id), SRequestBody::RawText(path));
    return std::make_shared<CRestFlrFileReaderScope>(internal::IdFromAnswer(id), m_id, GetClientData());
}

std::shared_ptr<IRestFlrFileReaderScope> CRestFlrMounterScope::GetFileReader(const CUuid& id) {
    return internal::FoundOrThrow(FindFileReader(id),
                                  [&] { return "Failed to get file reader #[" + id.ToStr() + "]"; });
}

std::shared_ptr<IRestFlrFileReaderScope> CRestFlrMounterScope::FindFileReader(const CUuid& id) {
    // The reader is built from the identifier the agent answers, not from `id`, with m_id as its
    // mounter.
    return internal::ScopeFromAnswer<CRestFlrFileReaderScope>(
        Api().CallReadOrNotFound<dto::String>(
            "GET", CRestTarget("/file-restore/mounter/{}/file-reader/{}").IdNoBraces(m_id).IdNoBraces(id)),
        m_id, GetClientData());
}

SFlrRestoreTaskRequest CRestFlrMounterScope::CreateDefaultRestoreTaskRequest(
    const std::vector<std::string>& pathsInsidePoint, const std::string& dirPathOnTargetHost, bool overwriteExisting) {
    // The agent fills in the defaults from the paths inside the mount, the target directory and
    // the overwrite choice. The answer is of the type that CreateRestoreTask takes.
    auto question = std::make_shared<dto::CFlrRestoreTaskDefaultRequestDto>();
    question->pathsInsidePoint = internal::ToDtoStringVector(pathsInsidePoint, CCommonDataConv::ToDtoString);
    question->dirPathOnTargetHost = CCommonDataConv::ToDtoString(dirPathOnTargetHost);
    question->overwriteExisting = CCommonDataConv::ToDtoBoolean(overwriteExisting);
    // The same for every mount: the path names none.
    return CFileRestoreDataConv::FromDto(Api().CallRead<dto::Object<dto::CFlrRestoreTaskRequestDto>>(
        "GET", "/file-restore/mounter/restore-task/default-request", SRequestBody::Json(question)));
}

std::shared_ptr<IRestFlrRestoreTaskScope> CRestFlrMounterScope::CreateRestoreTask(
    const SFlrRestoreTaskRequest& request) {
    // The request is converted to its DTO and sent as JSON. The agent answers the task's
    // identifier, and the task scope is built from it with m_id as its mounter.
    const auto body = SRequestBody::Json(CFileRestoreDataConv::ToDto(request));
    const auto id = Api().CallRead<dto::String>(
        "POST", CRestTarget("/file-restore/mounter/{}/restore-task").IdNoBraces(m_id), body);
    return std::make_shared<CRestFlrRestoreTaskScope>(internal::IdFromAnswer(id), m_id, GetClientData());
}

std::shared_ptr<IRestFlrRestoreTaskScope> CRestFlrMounterScope::GetRestoreTask(const CUuid& id) {
    return internal::FoundOrThrow(FindRestoreTask(id),
                                  [&] { return "Failed to get copy item task #[" + id.ToStr() + "]"; });
}

std::shared_ptr<IRestFlrRestoreTaskScope> CRestFlrMounterScope::FindRestoreTask(const CUuid& id) {
    // As with readers, the task scope takes the identifier from the answer and this mounter's
    // m_id.
    return internal::ScopeFromAnswer<CRestFlrRestoreTaskScope>(
        Api().CallReadOrNotFound<dto::String>(
            "GET", CRestTarget("/file-restore/mounter/{}/restore-task/{}").IdNoBraces(m_id).IdNoBraces(id)),
        m_id, GetClientData());
}

}  // namespace agentclientlib
