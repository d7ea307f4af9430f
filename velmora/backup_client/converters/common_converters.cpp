#include "backup_client/converters/common_converters.h"

#include <google/protobuf/descriptor.h>

#include "agentclientlib/internal/PpForEach.h"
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

std::string_view FindEnumeratorName(std::span<const Enumerator> enumerators, std::int64_t number) {
  if (number < -128 || number > 127) {
    return {};
  }
  for (const auto& enumerator : enumerators) {
    if (enumerator.number == number) {
      return enumerator.name;
    }
  }
  return {};
}

std::string ProtoEnumeratorName(const google::protobuf::EnumDescriptor* descriptor, std::int64_t number) {
  if (descriptor == nullptr || number < -128 || number > 127) {
    return {};
  }
  const auto* value = descriptor->FindValueByNumber(static_cast<int>(number));
  return value == nullptr ? std::string() : value->name();
}

// A row's member (name, number) or (name, number, tag) as an Enumerator.
#define VELMORA_ENUMERATOR_(entry) VELMORA_ENUMERATOR_I_ entry
#define VELMORA_ENUMERATOR_I_(...) \
  VELMORA_ENUMERATOR_PICK_(__VA_ARGS__, VELMORA_ENUMERATOR_TAGGED_, VELMORA_ENUMERATOR_PLAIN_, )(__VA_ARGS__)
#define VELMORA_ENUMERATOR_PICK_(a, b, c, d, ...) d
#define VELMORA_ENUMERATOR_PLAIN_(name, number) Enumerator{(number), #name},
#define VELMORA_ENUMERATOR_TAGGED_(name, number, tag) VELMORA_ENUMERATOR_TAG_##tag(name, number)
#define VELMORA_ENUMERATOR_TAG_WIRE_ONLY(name, number) Enumerator{(number), #name},
#define VELMORA_ENUMERATOR_TAG_PUBLIC_AS_Unknown(name, number) Enumerator{(number), "Unknown"},

#define VELMORA_DEFINE_REST_ENUMERATORS_(Name, Stem, Width, Ops, Null, Trace, unsupportedNoun, traceNoun, ...)     \
  std::span<const Enumerator> RestEnumerators(agentclientlib::E##Stem) {                                           \
    static constexpr Enumerator kEnumerators[] = {AGENTCLIENTLIB_DTO_FOR_EACH_(VELMORA_ENUMERATOR_, __VA_ARGS__)}; \
    return kEnumerators;                                                                                           \
  }

VELMORA_REST_ENUM_ROWS_(VELMORA_DEFINE_REST_ENUMERATORS_)

#undef VELMORA_DEFINE_REST_ENUMERATORS_
#undef VELMORA_ENUMERATOR_TAG_PUBLIC_AS_Unknown
#undef VELMORA_ENUMERATOR_TAG_WIRE_ONLY
#undef VELMORA_ENUMERATOR_TAGGED_
#undef VELMORA_ENUMERATOR_PLAIN_
#undef VELMORA_ENUMERATOR_PICK_
#undef VELMORA_ENUMERATOR_I_
#undef VELMORA_ENUMERATOR_

}  // namespace detail
}  // namespace velmora::backup_client
