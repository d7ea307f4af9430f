/*
 * Tests the converters between the public ownership enums and their wire enums, for both mode and
 * type. Each accepted value is taken to the wire form, written as its quoted name, read back to
 * the same value, and keeps its integer number. Each refused value throws CRestApiException with a
 * fixed message and a trace of exactly two lines. A table of rows drives these refusal cases
 * through a parameterized test. A last test shows that JSON reading rejects numbers and unknown
 * names with dto::ParsingError before any converter runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {
namespace ownership_enum_conversion_test {
namespace {

namespace exc = agentclientlib::exc;

// ---- accepted values: public -> wire -> JSON -> wire -> public ---------------------

template <class P, class W, class Conv>
void ExpectRoundTrip(P value, const char* name) {
    // ToDto yields an optional-like dto::Enum, so the assertion below must stop the test before
    // the dereference on the last line of the helper.
    const dto::Enum<W> wire = Conv::ToDto(value);
    ASSERT_TRUE(wire.has_value());
    // The JSON form is only the member name in quotes, for example HASKOR_Job serializes to
    // "HASKOR_Job" with the quote characters included.
    EXPECT_EQ(dto::Serialize(wire), std::string("\"") + name + "\"");
    // The value goes through the JSON text rather than straight through the wire value, so
    // Serialize, Deserialize and FromDto are all checked together.
    EXPECT_EQ(Conv::FromDto(dto::Deserialize<dto::Enum<W>>(dto::Serialize(wire))), value);
    // The wire member and the public member must carry the same integer, so the two enums cannot
    // drift apart in numbering.
    EXPECT_EQ(dto::EnumNumber(*wire), static_cast<std::int64_t>(value));
}

// Each named mode and type member is listed here; _number is absent because the refusal rows below
// expect it to be rejected in both directions.
TEST(OwnershipDataConv, EveryValidMemberRoundTrips) {
    using M = EOwnershipMode;
    using MW = dto::EOwnershipModeDto;
    ExpectRoundTrip<M, MW, COwnershipModeDataConv>(M::NotSet, "NotSet");
    ExpectRoundTrip<M, MW, COwnershipModeDataConv>(M::HASKOR_Job, "HASKOR_Job");
    ExpectRoundTrip<M, MW, COwnershipModeDataConv>(M::HASKOR_Policy, "HASKOR_Policy");
    ExpectRoundTrip<M, MW, COwnershipModeDataConv>(M::HASKOR_CatchAll, "HASKOR_CatchAll");
    ExpectRoundTrip<M, MW, COwnershipModeDataConv>(M::TOLVEX_ReadOnly, "TOLVEX_ReadOnly");
    using T = EOwnershipType;
    using TW = dto::EOwnershipTypeDto;
    ExpectRoundTrip<T, TW, COwnershipTypeDataConv>(T::NoOwner, "NoOwner");
    ExpectRoundTrip<T, TW, COwnershipTypeDataConv>(T::HASKOR, "HASKOR");
    ExpectRoundTrip<T, TW, COwnershipTypeDataConv>(T::TOLVEX, "TOLVEX");
}

// ---- refusals -----------------------------------------------------------------------

struct SRefusalRow {
    const char* name;
    // Runs one conversion that is expected to throw; the lambda discards any result.
    std::function<void()> convert;
    const char* reason;  // the exception's message
    const char* trace;   // its first trace line, after "--tr:"
    // Text that must appear anywhere in the trace: either a qualified function name with its
    // opening parenthesis, or a source file name followed by a colon.
    const char* function;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const SRefusalRow& row, std::ostream* os) { *os << row.name; }

class OwnershipRefusalTest : public ::testing::TestWithParam<SRefusalRow> {};

// The trace must start with "--tr:" and the row's trace text, then a second line that begins
// "--tr:in ", with no newline after that point.
TEST_P(OwnershipRefusalTest, FailsWithReasonAndTwoTraceLines) {
    const SRefusalRow& row = GetParam();
    try {
        row.convert();
        // Reached only when convert returned without throwing.
        FAIL() << "converted";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), row.reason);
        const std::string expectedStart = std::string("--tr:") + row.trace + "\n--tr:in ";
        const std::string trace = e.GetStackTrace();
        // rfind with start position 0 only matches at index 0, so this is a prefix check on the
        // trace.
        EXPECT_EQ(trace.rfind(expectedStart, 0), 0u) << trace;
        EXPECT_NE(trace.find(row.function), std::string::npos) << trace;
        // The search starts after the expected prefix, so any newline found there would mean a
        // third line.
        EXPECT_EQ(trace.find('\n', expectedStart.size()), std::string::npos) << "exactly two lines";
    }
}

using MW = dto::EOwnershipModeDto;
using TW = dto::EOwnershipTypeDto;

// Each row feeds one refusal case. A null DTO reports <null> in its trace. An out-of-range value
// reports its integer, for example mode 3, mode -7 or type -1. The _number rows report 5 for mode
// and 3 for type. The last lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Values, OwnershipRefusalTest,
    ::testing::Values(
        SRefusalRow{"mode_to_dto_3", [] { COwnershipModeDataConv::ToDto(static_cast<EOwnershipMode>(3)); },
                    "Unsupported ownership mode: [3].", "Failed to convert ownership mode [3] from inner to DTO type.",
                    "COwnershipModeDataConv::ToDto("},
        SRefusalRow{"mode_to_dto_number", [] { COwnershipModeDataConv::ToDto(EOwnershipMode::_number); },
                    "Unsupported ownership mode: [5].", "Failed to convert ownership mode [5] from inner to DTO type.",
                    "OwnershipModeDataConv.cpp:"},
        SRefusalRow{"mode_from_null", [] { COwnershipModeDataConv::FromDto(std::nullopt); },
                    "Ownership mode DTO shouldn't be null.",
                    "Failed to convert ownership mode [<null>] from DTO to inner type.",
                    "COwnershipModeDataConv::FromDto("},
        SRefusalRow{"mode_from_number_member",
                    [] { COwnershipModeDataConv::FromDto(dto::Deserialize<dto::Enum<MW>>("\"_number\"")); },
                    "Unsupported ownership mode: [5].", "Failed to convert ownership mode [5] from DTO to inner type.",
                    "OwnershipModeDataConv.cpp:"},
        SRefusalRow{"mode_from_foreign_value", [] { COwnershipModeDataConv::FromDto(static_cast<MW>(-7)); },
                    "Unsupported ownership mode: [-7].",
                    "Failed to convert ownership mode [-7] from DTO to inner type.",
                    "COwnershipModeDataConv::FromDto("},
        SRefusalRow{"type_to_dto_minus_1", [] { COwnershipTypeDataConv::ToDto(static_cast<EOwnershipType>(-1)); },
                    "Unsupported ownership type: [-1].",
                    "Failed to convert ownership type [-1] from inner to DTO type.", "COwnershipTypeDataConv::ToDto("},
        SRefusalRow{"type_to_dto_number", [] { COwnershipTypeDataConv::ToDto(EOwnershipType::_number); },
                    "Unsupported ownership type: [3].", "Failed to convert ownership type [3] from inner to DTO type.",
                    "OwnershipTypeDataConv.cpp:"},
        SRefusalRow{"type_from_null", [] { COwnershipTypeDataConv::FromDto(std::nullopt); },
                    "Ownership type DTO shouldn't be null.",
                    "Failed to convert ownership type [<null>] from DTO to inner type.",
                    "COwnershipTypeDataConv::FromDto("},
        SRefusalRow{"type_from_number_member", [] { COwnershipTypeDataConv::FromDto(TW::_number); },
                    "Unsupported ownership type: [3].", "Failed to convert ownership type [3] from DTO to inner type.",
                    "COwnershipTypeDataConv::FromDto("}),
    [](const auto& info) { return std::string(info.param.name); });

// A bare number and the unknown name ReadOnly both fail inside Deserialize, so neither reaches
// FromDto. The HASKOR line shows that a known name still passes through to the converter.
TEST(OwnershipDataConv, JsonReadRefusesBeforeAnyConverter) {
    EXPECT_THROW(dto::Deserialize<dto::Enum<MW>>("200"), dto::ParsingError);
    EXPECT_THROW(dto::Deserialize<dto::Enum<MW>>("\"ReadOnly\""), dto::ParsingError);
    EXPECT_EQ(COwnershipTypeDataConv::FromDto(dto::Deserialize<dto::Enum<TW>>("\"HASKOR\"")), EOwnershipType::HASKOR);
}

}  // namespace
}  // namespace ownership_enum_conversion_test
}  // namespace agentclientlib::internal
