// Search requests and hits: the JSON bodies the start calls send and what a page's hits
// become, without a backup agent.
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/search/SearchDataConv.h"

namespace agentclientlib::internal {
namespace search_conversion_test {
namespace {

// Two fixed OIB identifiers, which later tests list in reverse order to check that order is kept.
const CUuid kOib1("{0f8fad5b-d9cb-469f-a165-70867728950e}");
const CUuid kOib2("{7c9e6679-7425-40de-944b-e07fc1f90ae7}");

// A default request writes each optional criterion as an explicit null, each text as "" and
// recursive as false, in this fixed key order.
TEST(SearchConv, UnsetCriteriaAreWrittenAsNullsTextsAndFlagAlways) {
    EXPECT_EQ(dto::Serialize(CSearchDataConv::ToDto(SSearchRequest{})),
              R"({"fileSizeMin":null,"fileSizeMax":null,"modificationTimeMin":null,)"
              R"("modificationTimeMax":null,"owner":null,"searchPattern":"","searchRootPath":"",)"
              R"("recursive":false})");
}

// Range edges survive: 0 and the uint64 maximum, -1 and the int64 maximum. An owner set to empty
// text is written as "" rather than null, because it is the pointer being set that decides.
// Non-ASCII path text is written as UTF-8 without escapes.
TEST(SearchConv, EveryCriterionKeepsItsValueAtTheEdgesOfItsRange) {
    SSearchRequest request;
    request.fileSizeMin = std::make_shared<std::uint64_t>(0);
    request.fileSizeMax = std::make_shared<std::uint64_t>(std::numeric_limits<std::uint64_t>::max());
    request.modificationTimeMin = std::make_shared<std::int64_t>(-1);
    request.modificationTimeMax = std::make_shared<std::int64_t>(std::numeric_limits<std::int64_t>::max());
    request.owner = std::make_shared<std::string>("");
    request.searchPattern = "*.tx?";
    request.searchRootPath = "/home/ü ser";
    request.recursive = true;
    EXPECT_EQ(dto::Serialize(CSearchDataConv::ToDto(request)),
              R"({"fileSizeMin":0,"fileSizeMax":18446744073709551615,"modificationTimeMin":-1,)"
              R"("modificationTimeMax":9223372036854775807,"owner":"","searchPattern":"*.tx?",)"
              R"("searchRootPath":"/home/ü ser","recursive":true})");
}

// With no identifiers the list is written as [], not null. Identifiers keep their given order,
// here kOib2 before kOib1, and each is written as an object holding its braced lowercase uuidStr.
TEST(SearchConv, IndexRequestNestsTheCriteriaAndListsBracedIdsInOrder) {
    SIndexSearchRequest request;
    request.searchRequest.searchPattern = "a";
    const std::string criteria =
        R"({"fileSizeMin":null,"fileSizeMax":null,"modificationTimeMin":null,"modificationTimeMax":null,)"
        R"("owner":null,"searchPattern":"a","searchRootPath":"","recursive":false})";
    EXPECT_EQ(dto::Serialize(CSearchDataConv::ToDto(request)), R"({"searchRequest":)" + criteria + R"(,"oibIds":[]})");

    request.oibIds = {kOib2, kOib1};
    EXPECT_EQ(dto::Serialize(CSearchDataConv::ToDto(request)),
              R"({"searchRequest":)" + criteria +
                  R"(,"oibIds":[{"uuidStr":"{7c9e6679-7425-40de-944b-e07fc1f90ae7}"},)"
                  R"({"uuidStr":"{0f8fad5b-d9cb-469f-a165-70867728950e}"}]})");
}

// A NUL in the root path or in the owner throws invalid_argument instead of cutting the text at
// the NUL.
TEST(SearchConv, TextWithNulIsRefusedInsteadOfCut) {
    SSearchRequest request;
    request.searchRootPath = std::string("/data\0/etc", 10);
    EXPECT_THROW(CSearchDataConv::ToDto(request), std::invalid_argument);
    request.searchRootPath = "/data";
    request.owner = std::make_shared<std::string>(std::string("root\0x", 6));
    EXPECT_THROW(CSearchDataConv::ToDto(request), std::invalid_argument);
}

// Parses the JSON into the hit DTO and then converts it. Parse failures come out as
// dto::ParsingError, and conversion failures as exc::CRestApiException.
SFileSearchResult ReadHit(const std::string& json) {
    return CSearchDataConv::FromDto(dto::Deserialize<dto::Object<dto::CFileSearchResultDto>>(json));
}

// An uppercase identifier without braces still equals kOib1, negative times and the uint64 maximum
// size are kept, and the unknown key is ignored.
TEST(SearchConv, HitWithEveryFieldSet) {
    const SFileSearchResult hit =
        ReadHit(R"({"oibId":{"uuidStr":"0F8FAD5B-D9CB-469F-A165-70867728950E"},"backupTimeUtc":1700000000,)"
                R"("modificationTimeUtc":-5,"fileType":"UnixFifo","originalPath":"/a/b","owner":"root",)"
                R"("size":18446744073709551615,"unknownKey":[1,2]})");
    EXPECT_EQ(hit.oibId, kOib1);
    EXPECT_EQ(hit.backupTimeUtc, 1700000000);
    EXPECT_EQ(hit.modificationTimeUtc, -5);
    EXPECT_EQ(hit.fileType, EFlrFileType::UnixFifo);
    EXPECT_EQ(hit.originalPath, "/a/b");
    EXPECT_EQ(hit.owner, "root");
    EXPECT_EQ(hit.size, std::numeric_limits<std::uint64_t>::max());
}

// A null DTO gives the default record, whose fileType is File. A DTO that is present but lacks
// fields gives Other instead.
TEST(SearchConv, NullHitGivesTheDefaultRecordButMissingFieldsGiveOther) {
    const SFileSearchResult none = CSearchDataConv::FromDto(dto::Object<dto::CFileSearchResultDto>());
    EXPECT_TRUE(none.oibId.IsEmpty());
    EXPECT_EQ(none.fileType, EFlrFileType::File);
    EXPECT_EQ(none.size, 0u);

    // An absent "fileType" keeps the declared "Other"; an explicit null reads as null,
    // which the file-type conversion also turns into Other.
    for (const char* json : {"{}", R"({"oibId":null,"backupTimeUtc":null,"modificationTimeUtc":null,)"
                                   R"("fileType":null,"originalPath":null,"owner":null,"size":null})"}) {
        SCOPED_TRACE(json);
        const SFileSearchResult hit = ReadHit(json);
        EXPECT_TRUE(hit.oibId.IsEmpty());
        EXPECT_EQ(hit.backupTimeUtc, 0);
        EXPECT_EQ(hit.modificationTimeUtc, 0);
        EXPECT_EQ(hit.fileType, EFlrFileType::Other);
        EXPECT_EQ(hit.originalPath, "");
        EXPECT_EQ(hit.owner, "");
        EXPECT_EQ(hit.size, 0u);
    }
    EXPECT_FALSE(dto::Deserialize<dto::Object<dto::CFileSearchResultDto>>(R"({"fileType":null})")->fileType);
}

// A type name the parser takes but the conversion rejects throws CRestApiException with the
// expected message, and what() adds the outer conversion context.
TEST(SearchConv, HitFailuresAreThoseOfTheIdentifierAndFileTypeConversions) {
    try {
        ReadHit(R"({"fileType":"_number"})");
        ADD_FAILURE() << "no failure";
    } catch (const exc::CRestApiException& e) {
        EXPECT_EQ(e.GetMessage(), "Unsupported file type: [8].");
        EXPECT_NE(std::string(e.what()).find("--tr:Failed to convert file type from DTO to inner type."),
                  std::string::npos);
    }
    try {
        // "not-an-id" is 9 bytes, so the error reports the identifier only by its length and not
        // by its text.
        ReadHit(R"({"oibId":{"uuidStr":"not-an-id"}})");
        ADD_FAILURE() << "no failure";
    } catch (const exc::CRestApiException& e) {
        EXPECT_NE(std::string(e.what()).find("Failed to convert [a text of 9 bytes] to UUID."), std::string::npos)
            << e.what();
    }
    // The lowercase name "file", a negative size, and an identifier given as a bare string instead
    // of an object all fail while parsing.
    EXPECT_THROW(ReadHit(R"({"fileType":"file"})"), dto::ParsingError);
    EXPECT_THROW(ReadHit(R"({"size":-1})"), dto::ParsingError);
    EXPECT_THROW(ReadHit(R"({"oibId":"0f8fad5b-d9cb-469f-a165-70867728950e"})"), dto::ParsingError);
}

// Round trip through the DTO: unset criteria come back as null pointers, set ones keep their
// values, and identifier order is kept.
TEST(SearchConv, ReverseConversionsGiveBackWhatWasWritten) {
    SIndexSearchRequest request;
    request.searchRequest.fileSizeMax = std::make_shared<std::uint64_t>(7);
    request.searchRequest.modificationTimeMin = std::make_shared<std::int64_t>(-3);
    request.searchRequest.owner = std::make_shared<std::string>("bob");
    request.searchRequest.searchPattern = "p";
    request.searchRequest.searchRootPath = "/r";
    request.searchRequest.recursive = true;
    request.oibIds = {kOib1, kOib2};
    const SIndexSearchRequest back = CSearchDataConv::FromDto(CSearchDataConv::ToDto(request));
    EXPECT_EQ(back.searchRequest.fileSizeMin, nullptr);
    ASSERT_NE(back.searchRequest.fileSizeMax, nullptr);
    EXPECT_EQ(*back.searchRequest.fileSizeMax, 7u);
    ASSERT_NE(back.searchRequest.modificationTimeMin, nullptr);
    EXPECT_EQ(*back.searchRequest.modificationTimeMin, -3);
    EXPECT_EQ(back.searchRequest.modificationTimeMax, nullptr);
    ASSERT_NE(back.searchRequest.owner, nullptr);
    EXPECT_EQ(*back.searchRequest.owner, "bob");
    EXPECT_EQ(back.searchRequest.searchPattern, "p");
    EXPECT_EQ(back.searchRequest.searchRootPath, "/r");
    EXPECT_TRUE(back.searchRequest.recursive);
    EXPECT_EQ(back.oibIds, request.oibIds);

    auto withNulls = std::make_shared<dto::CIndexSearchRequestDto>();
    withNulls->oibIds.emplace(1);  // one null identifier object
    // The single null identifier object converts to the empty CUuid rather than failing, and the
    // null criteria read as recursive false.
    const SIndexSearchRequest fromNulls = CSearchDataConv::FromDto(withNulls);
    EXPECT_EQ(fromNulls.oibIds, std::vector<CUuid>{CUuid()});
    EXPECT_FALSE(fromNulls.searchRequest.recursive);

    SFileSearchResult hit;
    hit.oibId = kOib2;
    hit.backupTimeUtc = 11;
    hit.modificationTimeUtc = 12;
    hit.fileType = EFlrFileType::Symlink;
    hit.originalPath = "/x";
    hit.owner = "o";
    hit.size = 13;
    // A hit converts back with a braced lowercase identifier and its file type as a name.
    EXPECT_EQ(dto::Serialize(CSearchDataConv::ToDto(hit)),
              R"({"oibId":{"uuidStr":"{7c9e6679-7425-40de-944b-e07fc1f90ae7}"},"backupTimeUtc":11,)"
              R"("modificationTimeUtc":12,"fileType":"Symlink","originalPath":"/x","owner":"o","size":13})");
    // A value outside the named enumerators makes the conversion throw CRestApiException.
    hit.fileType = static_cast<EFlrFileType>(8);
    EXPECT_THROW(CSearchDataConv::ToDto(hit), exc::CRestApiException);
}

}  // namespace
}  // namespace search_conversion_test
}  // namespace agentclientlib::internal
