#pragma once

// What the backup job scopes share beyond one request: answers read as lists, Get
// built on Find, and the operations of CRestJobKindScope, which file-level and
// volume-level jobs have in common, written once over a description of the job kind.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "agentclientlib/detail/RestJobKindScope.h"
#include "http/RestApiClient.h"
#include "internal/DataConvHelpers.h"
#include "scopes/backupJob/BackupJobDataConv.h"

namespace agentclientlib::internal {

// Each element converted in the answer's order; a null element stays as an empty pointer.
template <class Conv, class W>
auto ConvertAnswerList(const dto::Vector<W>& answer) {
    return FromDtoList(answer, [](const W& element) { return Conv::FromDto(element); });
}

using ValidationResults = std::vector<std::shared_ptr<SBackupJobValidationResult>>;

// A validation's results, their texts (info, warn, the error's message and stack trace)
// through the call's gate: the caller hands them on as messages for a user.
ValidationResults ReadValidationResults(const CRestApiClient& api, std::string_view method, const CRestTarget& target,
                                        SRequestBody body);

// What a job kind's unit tells CRestJobKindScope<Record>:
//   template <> struct SJobKind<Record> {
//       using Dto = ...; using Conv = ...;
//       static constexpr char kPath[] = "/backup-job/<kind>";
//       static constexpr char kValidatePath[] = "/backup-job/<kind>/validate";
//       static constexpr char kByIdPath[] = "/backup-job/<kind>/{}";
//       static constexpr char kListPath[] = "/backup-jobs/<kind>";
//       static constexpr char kGetFailure[] = "Failed get ... by id #[";
//   };
// followed by `template class CRestJobKindScope<Record>;`.
template <class Record>
struct SJobKind;

namespace detail {

// A copy of the caller's record, converted; before anything is read or sent.
template <class Record>
SRequestBody JobBody(const Record& data) {
    return SRequestBody::Json(SJobKind<Record>::Conv::ToDto(std::make_shared<Record>(data)));
}

template <class Record>
std::shared_ptr<Record> SaveJob(const CRestApiClient& api, std::string_view method, const Record& data) {
    using Kind = SJobKind<Record>;
    auto body = JobBody(data);
    return Kind::Conv::FromDto(api.CallRead<dto::Object<typename Kind::Dto>>(method, Kind::kPath, std::move(body)));
}

}  // namespace detail

template <class Record>
CRestJobKindScope<Record>::CRestJobKindScope(std::shared_ptr<CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

template <class Record>
CRestJobKindScope<Record>::~CRestJobKindScope() = default;

template <class Record>
std::shared_ptr<Record> CRestJobKindScope<Record>::Create(const Record& data) {
    return detail::SaveJob(Api(), "POST", data);
}

template <class Record>
std::shared_ptr<Record> CRestJobKindScope<Record>::Update(const Record& data) {
    return detail::SaveJob(Api(), "PUT", data);
}

template <class Record>
std::shared_ptr<Record> CRestJobKindScope<Record>::Find(const CUuid& id) {
    using Kind = SJobKind<Record>;
    auto answer = Api().template CallReadOrNotFound<dto::Object<typename Kind::Dto>>(
        "GET", CRestTarget(Kind::kByIdPath).IdNoBraces(id));
    return answer ? Kind::Conv::FromDto(*answer) : nullptr;
}

template <class Record>
std::shared_ptr<Record> CRestJobKindScope<Record>::Get(const CUuid& id) {
    return FoundOrThrow(Find(id), SJobKind<Record>::kGetFailure, id, "]");
}

template <class Record>
ValidationResults CRestJobKindScope<Record>::Validate(const Record& data, std::uint32_t mode) {
    auto body = detail::JobBody(data);
    return ReadValidationResults(Api(), "POST",
                                 CRestTarget(SJobKind<Record>::kValidatePath).Query("mode", std::to_string(mode)),
                                 std::move(body));
}

template <class Record>
std::vector<std::shared_ptr<Record>> CRestJobKindScope<Record>::FindAll() {
    using Kind = SJobKind<Record>;
    return ConvertAnswerList<typename Kind::Conv>(
        Api().template CallRead<dto::Vector<dto::Object<typename Kind::Dto>>>("GET", Kind::kListPath));
}

}  // namespace agentclientlib::internal
