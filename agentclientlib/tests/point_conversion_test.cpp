// Restore point data object and its conversion: defaults of {}, null against absent, the
// two enums by exact name (numbers 0/2 for the algorithm), the traced failures.
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/point/PointDataConv.h"
#include "support/TracedFailure.h"

namespace point_conversion_test {
using namespace agentclientlib;
using agentclientlib::internal::CPointDataConv;
using agentclientlib::testing::ExpectTracedFailure;
namespace dto = agentclientlib::internal::dto;

namespace {

// Parses the text into a point object DTO, then converts it. Both dto::ParsingError and conversion
// failures can therefore surface from this one call.
std::shared_ptr<SPointData> Convert(const std::string& json) {
    return CPointDataConv::FromDto(dto::Deserialize<dto::Object<dto::CPointDto>>(json));
}

TEST(PointConversion, EmptyObjectGivesDefaults) {
    // An empty object gives default fields: empty UUIDs, zero numbers, Basic type, no previous
    // point, Full algorithm, and not archived.
    const auto point = Convert("{}");
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->id.IsEmpty());
    EXPECT_TRUE(point->backupId.IsEmpty());
    EXPECT_TRUE(point->groupId.IsEmpty());
    EXPECT_EQ(point->creationTimeUtc, 0);
    EXPECT_EQ(point->no, 0);
    EXPECT_EQ(point->type, EPointType::Basic);
    EXPECT_FALSE(point->prevPointId);
    EXPECT_EQ(point->algorithm, EPointAlgorithm::Full);
    EXPECT_FALSE(point->isLongTermArchived);
    // A null DTO converts to a null pointer instead of throwing.
    EXPECT_FALSE(CPointDataConv::FromDto(nullptr));
}

TEST(PointConversion, FullRecord) {
    const auto point =
        Convert(R"({"id":{"uuidStr":"{11111111-1111-4111-8111-111111111111}"},)"
                R"("backupId":{"uuidStr":"22222222-2222-4222-8222-222222222222"},)"
                R"("groupId":{"uuidStr":"{33333333-3333-4333-8333-333333333333}"},"creationTimeUtc":-5,"no":7,)"
                R"("type":"Normal","prevPointId":{"uuidStr":"{44444444-4444-4444-8444-444444444444}"},)"
                R"("algorithm":"Incremental","isLongTermArchived":true,"unknown":{"a":1}})");
    EXPECT_EQ(point->id.ToStr(), "{11111111-1111-4111-8111-111111111111}");
    // backupId was given without braces but reads back with them, so ToStr always writes the
    // braced form for these inputs.
    EXPECT_EQ(point->backupId.ToStr(), "{22222222-2222-4222-8222-222222222222}");
    EXPECT_EQ(point->groupId.ToStr(), "{33333333-3333-4333-8333-333333333333}");
    // A negative creation time is kept as it is; the unknown key is ignored.
    EXPECT_EQ(point->creationTimeUtc, -5);
    EXPECT_EQ(point->no, 7);
    // Normal is number 1, and Incremental (checked below) is number 2.
    EXPECT_EQ(static_cast<int>(point->type), 1);
    ASSERT_TRUE(point->prevPointId);
    EXPECT_EQ(point->prevPointId->ToStr(), "{44444444-4444-4444-8444-444444444444}");
    EXPECT_EQ(static_cast<int>(point->algorithm), 2);
    EXPECT_TRUE(point->isLongTermArchived);
}

struct SEnumFailure {
    const char* json;
    const char* reason;
    // The expected first trace line, as checked by ExpectTracedFailure.
    const char* trace;
    const char* function;
};

// The _number member is refused with 2 for the point type and 3 for the algorithm. Each refusal's
// trace names the function that failed.
TEST(PointConversion, EnumFailuresAreTraced) {
    const SEnumFailure rows[] = {
        {R"({"type":null})", "DTO shouldn't be null.", "Failed to convert point type [<null>] from DTO to inner type.",
         "CPointDataConv::FromDtoPointType("},
        {R"({"algorithm":null})", "DTO shouldn't be null.",
         "Failed to convert point algorithm type [<null>] from DTO to inner type.",
         "CPointDataConv::FromDtoAlgorithmType("},
        {R"({"type":"_number"})", "Unsupported point type: [2].",
         "Failed to convert point type [2] from DTO to inner type.", "CPointDataConv::FromDtoPointType("},
        {R"({"algorithm":"_number"})", "Unsupported point algorithm type: [3].",
         "Failed to convert point algorithm type [3] from DTO to inner type.", "CPointDataConv::FromDtoAlgorithmType("},
        // The type is converted first.
        {R"({"algorithm":"_number","type":null})", "DTO shouldn't be null.",
         "Failed to convert point type [<null>] from DTO to inner type.", "CPointDataConv::FromDtoPointType("},
    };
    for (const auto& row : rows) {
        // Tags any failure with the JSON of the row that caused it.
        SCOPED_TRACE(row.json);
        ExpectTracedFailure([&] { Convert(row.json); }, row.reason, row.trace, row.function);
    }
}

// Enum names must match exactly, including letter case, and numbers are refused. An id must be an
// object holding uuidStr, not a bare string.
TEST(PointConversion, EnumNamesAreExact) {
    for (const char* json :
         {R"({"type":"normal"})", R"({"type":1})", R"({"algorithm":"Increment"})", R"({"algorithm":"FULL"})",
          R"({"algorithm":2})", R"({"id":"{11111111-1111-4111-8111-111111111111}"})"}) {
        EXPECT_THROW(Convert(json), dto::ParsingError) << json;
    }
}

TEST(PointConversion, BadIdentifierText) {
    try {
        Convert(R"({"backupId":{"uuidStr":"not-an-id"}})");
        ADD_FAILURE() << "accepted";
    } catch (const exc::CRestApiException& e) {
        // The message gives the byte length of the bad text rather than the text itself;
        // "not-an-id" is 9 bytes.
        EXPECT_EQ(e.GetMessage(), "Failed to convert [a text of 9 bytes] to UUID.");
    }
}

TEST(PointConversion, WrittenInFieldOrder) {
    // A null point converts to a null DTO.
    EXPECT_FALSE(CPointDataConv::ToDto(nullptr));
    auto point = std::make_shared<SPointData>();
    point->id = CUuid("{11111111-1111-4111-8111-111111111111}");
    point->no = 3;
    point->type = EPointType::Normal;
    point->algorithm = EPointAlgorithm::Incremental;
    // Every field is written in declaration order. Unset UUIDs appear as the all-zero braced form,
    // and an unset prevPointId is written as null.
    EXPECT_EQ(dto::Serialize(CPointDataConv::ToDto(point)),
              R"({"id":{"uuidStr":"{11111111-1111-4111-8111-111111111111}"},)"
              R"("backupId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},)"
              R"("groupId":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"creationTimeUtc":0,"no":3,)"
              R"("type":"Normal","prevPointId":null,"algorithm":"Incremental","isLongTermArchived":false})");
    // The previous-point link is a shared pointer to a copy of the id, so the round trip below
    // compares values, not pointers.
    point->prevPointId = std::make_shared<CUuid>(point->id);
    const auto back = CPointDataConv::FromDto(CPointDataConv::ToDto(point));
    ASSERT_TRUE(back->prevPointId);
    EXPECT_EQ(*back->prevPointId, point->id);
}

TEST(PointConversion, UnsupportedPublicValues) {
    auto point = std::make_shared<SPointData>();
    // Algorithm value 1 has no wire member, even though Full and Incremental, numbered 0 and 2,
    // are accepted.
    point->algorithm = static_cast<EPointAlgorithm>(1);
    ExpectTracedFailure([&] { CPointDataConv::ToDto(point); }, "Unsupported point algorithm type: [1].",
                        "Failed to convert point algorithm type [1] from inner to DTO type.",
                        "CPointDataConv::ToDtoAlgorithmType(");
    // Point type 2 is refused when converting to the DTO, matching the 2 reported for _number when
    // reading.
    ExpectTracedFailure([&] { CPointDataConv::ToDtoPointType(static_cast<EPointType>(2)); },
                        "Unsupported point type: [2].", "Failed to convert point type [2] from inner to DTO type.",
                        "CPointDataConv::ToDtoPointType(");
    EXPECT_EQ(CPointDataConv::ToDtoAlgorithmType(EPointAlgorithm::Full), dto::EPointAlgorithmDto::Full);
    EXPECT_EQ(CPointDataConv::ToDtoPointType(EPointType::Normal), dto::EPointTypeDto::Normal);
}

}  // namespace
}  // namespace point_conversion_test
