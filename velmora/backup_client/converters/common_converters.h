#pragma once

// What the converters and scopes share: the declared name of an enumerator for their error texts
// (a refused value is reported by its name, `BTT_NONE`, `ExternalRepository`, `_number`, where it
// has one), enum mapping tables, identifiers and times between the two sides, and the checks of
// the REST library's list and lookup answers.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <google/protobuf/generated_enum_reflection.h>
#include <google/protobuf/timestamp.pb.h>

#include "CommonTypes.pb.h"
#include "agentclientlib/types/EnumNames.h"
#include "agentclientlib/types/Uuid.h"
#include "common/error.h"
#include "common/types/guid.h"

namespace velmora::backup_client {

namespace detail {

std::string ProtoEnumeratorName(const google::protobuf::EnumDescriptor* descriptor, std::int64_t number);

}  // namespace detail

// The name of the enumerator of `E` whose number `value` has, or the empty text when no
// enumerator has that number or it lies outside -128..127. `E` is a protobuf enum (names from
// its descriptor) or a public enum of the REST library (names from the enum table).
template <typename E>
std::string EnumeratorName(E value) {
    const auto number = static_cast<std::int64_t>(value);
    if constexpr (google::protobuf::is_proto_enum<E>::value) {
        return detail::ProtoEnumeratorName(google::protobuf::GetEnumDescriptor<E>(), number);
    } else {
        // The error texts have always named small numbers only.
        return number < -128 || number > 127 ? std::string()
                                             : std::string(agentclientlib::EnumeratorName(value, number));
    }
}

// The public REST enum `E` of a number from the management agent. A number that does not fit
// `E`'s width is refused as the REST library refuses a number it does not know ("Unsupported
// day of week: [259]."), instead of being narrowed into another member.
template <typename E>
E RestEnumFromNumber(std::int64_t number) {
    using Underlying = std::underlying_type_t<E>;
    if (number < std::numeric_limits<Underlying>::min() || number > std::numeric_limits<Underlying>::max()) {
        throw std::runtime_error("Unsupported " + std::string(agentclientlib::UnsupportedEnumNoun(E{})) + ": [" +
                                 std::to_string(number) + "].");
    }
    return static_cast<E>(static_cast<Underlying>(number));
}

// Identifiers and times pass through the common types on their way between the two sides,
// named after what comes out. A message identifier whose text is no GUID throws.
agentclientlib::CUuid ConvertGuidToBackup(const proto::common::UUID& id);
agentclientlib::CUuid ConvertGuidToBackup(const common::Guid& id);
proto::common::UUID ProtoUuidFromBackup(const agentclientlib::CUuid& id);
common::Guid GuidFromBackup(const agentclientlib::CUuid& id);
// Unix seconds of the backup agent as a UTC timestamp, held within the years 1 to 9999 (a number
// outside them gives the nearer end).
google::protobuf::Timestamp ConvertTimeFromBackup(std::int64_t unixSeconds);

// Checks the records of a REST list answer: a list element without a record (a JSON null) fails
// the whole list with "The backup agent's answer holds an empty {what} record at position {i}."
template <typename T>
void RequireRecords(const std::vector<std::shared_ptr<T>>& records, std::string_view what) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) {
            COMMON_THROW("The backup agent's answer holds an empty {} record at position {}.", what, i);
        }
    }
}

// Each record of a REST list answer converted, in the answer's order; an empty element fails the
// whole list as RequireRecords says.
template <typename T, typename Convert>
auto ConvertList(const std::vector<std::shared_ptr<T>>& records, std::string_view what, Convert&& convert) {
    std::vector<std::remove_cvref_t<std::invoke_result_t<Convert&, const T&>>> converted;
    converted.reserve(records.size());
    RequireRecords(records, what);
    for (const auto& record : records) converted.push_back(convert(*record));
    return converted;
}

// The converted record, or no value when the backup agent found none.
template <typename T, typename Convert>
auto ConvertOptional(const std::shared_ptr<T>& record, Convert&& convert)
    -> std::optional<std::remove_cvref_t<std::invoke_result_t<Convert&, const T&>>> {
    if (!record) return std::nullopt;
    return convert(*record);
}

// One row of an enum mapping table: a value of one side and its counterpart on the other. A
// table serves both directions.
template <typename A, typename B>
struct EnumPair {
    A a;
    B b;
};

namespace detail {

// The caller's place, taken by the default arguments where the call stands. The builtins
// rather than std::source_location: clang 14 (the fuzz build) has no std::source_location.
struct CallSite {
    const char* function;
    const char* file;
    int line;
};

template <typename E>
[[noreturn]] void ThrowUnmapped(fmt::format_string<std::string> text, E value, const CallSite& where) {
    common::detail::ThrowRuntimeError(fmt::format(text, EnumeratorName(value)), where.function, where.file, where.line);
}

}  // namespace detail

// The counterpart of `value` in the table's first row that holds it. A value that no row holds
// throws std::runtime_error with `text`, "{}" replaced by the value's enumerator name, raised at
// the caller's location.
template <typename A, typename B, std::size_t N>
B MapEnum(const EnumPair<A, B> (&table)[N], A value, fmt::format_string<std::string> text,
          const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
          int line = __builtin_LINE()) {
    for (const auto& row : table) {
        if (row.a == value) return row.b;
    }
    detail::ThrowUnmapped(text, value, {function, file, line});
}

template <typename A, typename B, std::size_t N>
A MapEnum(const EnumPair<A, B> (&table)[N], B value, fmt::format_string<std::string> text,
          const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
          int line = __builtin_LINE()) {
    for (const auto& row : table) {
        if (row.b == value) return row.a;
    }
    detail::ThrowUnmapped(text, value, {function, file, line});
}

}  // namespace velmora::backup_client
