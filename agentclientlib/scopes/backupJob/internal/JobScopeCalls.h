#pragma once

// What the backup job scopes share beyond one request: answers read as lists, Get
// built on Find, and the operations that file-level and volume-level jobs have in
// common, written once over a description of the job kind.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "agentclientlib/internal/DataConvHelpers.h"
#include "agentclientlib/scopes/backupJob/internal/BackupJobDataConv.h"
#include "http/RestApiClient.h"

namespace agentclientlib::internal {

// Find's result, or std::runtime_error "<failure>" + the braced identifier + "]".
template <class T>
std::shared_ptr<T> FoundOrThrow(std::shared_ptr<T> found, const char* failure, const CUuid& id) {
    if (!found) throw std::runtime_error(failure + id.ToStr() + "]");
    return found;
}

// Each element converted in the answer's order; a null element stays as an empty pointer.
template <class Conv, class W>
auto ConvertAnswerList(const dto::Vector<W>& answer) {
    return ConvertList(answer, [](const W& element) { return Conv::FromDto(element); });
}

// The 200 answer of a request without body. Out of line: where CallRead inlines the empty
// body into a caller that reads a list, GCC 12 warns (falsely) about its strings.
http::SHttpResponse CallOkNoBody(const CRestApiClient& api, std::string_view method, const CRestTarget& target);

template <class W>
W CallReadNoBody(const CRestApiClient& api, std::string_view method, const CRestTarget& target) {
    return CRestApiClient::Read<W>(CallOkNoBody(api, method, target));
}

using ValidationResults = std::vector<std::shared_ptr<SBackupJobValidationResult>>;

inline ValidationResults ReadValidationResults(const CRestApiClient& api, std::string_view method,
                                               const CRestTarget& target, SRequestBody body) {
    return ConvertAnswerList<CBackupJobDataConv>(
        api.CallRead<dto::Vector<dto::Object<dto::CBackupJobValidationResultDto>>>(method, target, std::move(body)));
}

// The operations of one job kind. Kind names the record, its wire object, its converter,
// the four paths and the text of Get's failure:
//   struct SKind {
//       using Record = ...; using Dto = ...; using Conv = ...;
//       static constexpr char kPath[] = "/backup-job/<kind>";
//       static constexpr char kValidatePath[] = "/backup-job/<kind>/validate";
//       static constexpr char kByIdPath[] = "/backup-job/<kind>/{}";
//       static constexpr char kListPath[] = "/backup-jobs/<kind>";
//       static constexpr char kGetFailure[] = "Failed get ... by id #[";
//   };
// A record is copied into a new shared record and converted before anything is read or
// sent, so a record the conversion refuses leaves no request behind.
template <class Kind>
struct SJobKindCalls {
    using Record = typename Kind::Record;
    using RecordPtr = std::shared_ptr<Record>;

    static SRequestBody Body(const Record& data) {
        return SRequestBody::Json(Kind::Conv::ToDto(std::make_shared<Record>(data)));
    }

    static RecordPtr Save(const CRestApiClient& api, std::string_view method, const Record& data) {
        auto body = Body(data);
        return Kind::Conv::FromDto(api.CallRead<dto::Object<typename Kind::Dto>>(method, Kind::kPath, std::move(body)));
    }

    static RecordPtr Find(const CRestApiClient& api, const CUuid& id) {
        auto answer = api.CallReadOrNotFound<dto::Object<typename Kind::Dto>>(
            "GET", CRestTarget(Kind::kByIdPath).IdNoBraces(id));
        return answer ? Kind::Conv::FromDto(*answer) : nullptr;
    }

    static RecordPtr Get(const CRestApiClient& api, const CUuid& id) {
        return FoundOrThrow(Find(api, id), Kind::kGetFailure, id);
    }

    static ValidationResults Validate(const CRestApiClient& api, const Record& data, std::uint32_t mode) {
        auto body = Body(data);
        return ReadValidationResults(api, "POST",
                                     CRestTarget(Kind::kValidatePath).Query("mode", std::to_string(mode)),
                                     std::move(body));
    }

    static std::vector<RecordPtr> FindAll(const CRestApiClient& api) {
        return ConvertAnswerList<typename Kind::Conv>(
            CallReadNoBody<dto::Vector<dto::Object<typename Kind::Dto>>>(api, "GET", Kind::kListPath));
    }
};

}  // namespace agentclientlib::internal
