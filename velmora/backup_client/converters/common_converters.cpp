/*
 * Converts identifiers and times from the management agent's messages to the REST library's types
 * and back, and looks up protobuf enumerator names for error texts. Each identifier passes through
 * common::Guid, so a message UUID reaches a CUuid in two steps and a CUuid reaches a message UUID
 * through GuidFromBackup.
 */
#include "backup_client/converters/common_converters.h"

#include <google/protobuf/descriptor.h>

#include "project_common/backup_client_types.h"
#include "project_common/types.h"

namespace velmora::backup_client {

agentclientlib::CUuid ConvertGuidToBackup(const proto::common::UUID& id) {
    return ConvertGuidToBackup(project_common::ConvertMAGuidFrom<proto::common::UUID>(id));
}

agentclientlib::CUuid ConvertGuidToBackup(const common::Guid& id) {
    return project_common::ConvertMAGuidTo<agentclientlib::CUuid>(id);
}

proto::common::UUID ProtoUuidFromBackup(const agentclientlib::CUuid& id) {
    return project_common::ConvertMAGuidTo<proto::common::UUID>(GuidFromBackup(id));
}

common::Guid GuidFromBackup(const agentclientlib::CUuid& id) {
    return project_common::ConvertMAGuidFrom<agentclientlib::CUuid>(id);
}

google::protobuf::Timestamp ConvertTimeFromBackup(std::int64_t unixSeconds) {
    // The conversion from Unix seconds holds them within the years 1 to 9999 itself.
    return project_common::ConvertMADateTimeTo<google::protobuf::Timestamp>(
        project_common::ConvertMADateTimeFrom<long int>(unixSeconds));
}

namespace detail {

std::string ProtoEnumeratorName(const google::protobuf::EnumDescriptor* descriptor, std::int64_t number) {
    // The range check runs before the cast to int, so a 64-bit number never narrows into a
    // different enumerator; FindValueByNumber gives null for a number that the enum lacks, which
    // yields the empty text as well.
    if (descriptor == nullptr || number < -128 || number > 127) {
        return {};
    }
    const auto* value = descriptor->FindValueByNumber(static_cast<int>(number));
    return value == nullptr ? std::string() : value->name();
}

}  // namespace detail
}  // namespace velmora::backup_client
