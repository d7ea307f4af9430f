/*
 * A restore task running under a mounter, with every call addressed by m_mounterId and m_id. It
 * reads the task's statistics or its per-file errors, or aborts it.
 */
#include "agentclientlib/scopes/fileLevelRestore/RestFlrRestoreTaskScope.h"

#include "http/RestApiClient.h"
#include "internal/AnswerTexts.h"
#include "internal/DataConvHelpers.h"
#include "scopes/fileLevelRestore/FileRestoreDataConv.h"

namespace agentclientlib {

using internal::CFileRestoreDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
namespace dto = internal::dto;

CRestFlrRestoreTaskScope::CRestFlrRestoreTaskScope(const CUuid& id, const CUuid& mounterId,
                                                   const std::shared_ptr<internal::CRestClientData>& clientData)
    : CRestScope(clientData),
      m_id(id),
      m_mounterId(mounterId) {}

CRestFlrRestoreTaskScope::~CRestFlrRestoreTaskScope() = default;

// Both arguments go to the agent in a JSON body of the GET request. The answer is converted into
// SFlrRestoreTaskStats.
SFlrRestoreTaskStats CRestFlrRestoreTaskScope::GetStats(std::uint64_t usn, std::uint32_t waitMs) {
    auto request = std::make_shared<dto::CFlrRestoreTaskStatsRequestDto>();
    request->waitMs = waitMs;
    request->usn = usn;
    return CFileRestoreDataConv::FromDto(Api().CallRead<dto::Object<dto::CFlrRestoreTaskStatsDto>>(
        "GET", CRestTarget("/file-restore/mounter/{}/restore-task/{}/stats").IdNoBraces(m_mounterId).IdNoBraces(m_id),
        internal::SRequestBody::Json(request)));
}

std::vector<SFlrRestoreTaskError> CRestFlrRestoreTaskScope::GetErrors() {
    // Errors come from the results endpoint. The answer is kept whole so that its gate can be
    // taken after the list is parsed.
    const auto answer = Api().CallOk(
        "GET",
        CRestTarget("/file-restore/mounter/{}/restore-task/{}/results").IdNoBraces(m_mounterId).IdNoBraces(m_id));
    auto errors = internal::FromDtoRecordList(
        CRestApiClient::Read<dto::Vector<dto::Object<dto::CFlrRestoreTaskErrorDto>>>(answer),
        [](const auto& error) { return CFileRestoreDataConv::FromDto(error); });
    // A failure's reason goes to a user as the error text of its file.
    const auto gate = Api().GateOf(answer);
    // Records are taken by reference, so any change PassTexts makes to failureReason is kept in
    // the returned list.
    for (auto& error : errors) internal::PassTexts(gate, error.failureReason);
    return errors;
}

void CRestFlrRestoreTaskScope::Abort() {
    // Abort posts with no body, and CallOk's answer is dropped.
    Api().CallOk(
        "POST", CRestTarget("/file-restore/mounter/{}/restore-task/{}/abort").IdNoBraces(m_mounterId).IdNoBraces(m_id));
}

}  // namespace agentclientlib
