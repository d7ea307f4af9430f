// File-level restore data objects and their conversions: defaults of {}, null against
// absent, exact enum names, the file-type null that reads as Other, the required flags of
// a restore request, key order and nulls of what is written.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/fileLevelRestore/FileRestoreDataConv.h"
#include "support/TracedFailure.h"

namespace flr_conversion_test {
using namespace agentclientlib;
using agentclientlib::internal::CFileRestoreDataConv;
using agentclientlib::testing::ExpectTracedFailure;
namespace dto = agentclientlib::internal::dto;

namespace {

// Reads JSON text into a data object of type T. Text of the wrong kind fails here with
// dto::ParsingError, before any conversion runs.
template <class T>
dto::Object<T> Parse(const std::string& json) {
    return dto::Deserialize<dto::Object<T>>(json);
}

// Parses, then converts to the inner record. The return type is deduced because each FromDto
// overload returns a different record type.
template <class T>
auto Convert(const std::string& json) {
    return CFileRestoreDataConv::FromDto(Parse<T>(json));
}

// A braced UUID text. The mount request test expects it to appear unchanged under "uuidStr".
const char* const kId = "{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}";

// ---- directory entries and file information ----------------------------------------

TEST(FlrEntryConversion, EmptyObjectGivesOtherAndZeros) {
    // In "{}" every key is absent. The record keeps its defaults, and an absent fileType reads as
    // Other, not File.
    const SFlrDirInfo dir = Convert<dto::CFlrDirInfoDto>("{}");
    EXPECT_EQ(dir.fileType, EFlrFileType::Other);
    EXPECT_EQ(dir.originalPath, "");
    EXPECT_EQ(dir.size, 0u);
    EXPECT_EQ(dir.creationTimeUtc, 0);
    EXPECT_EQ(dir.modificationTimeUtc, 0);
    EXPECT_EQ(dir.accessTimeUtc, 0);
    EXPECT_EQ(dir.owner, "");

    // An absent linkTargetPath stays an empty pointer. The xattrs list comes out empty rather than
    // null.
    const SFlrFileInfo file = Convert<dto::CFlrFileInfoDto>("{}");
    EXPECT_EQ(file.fileType, EFlrFileType::Other);
    EXPECT_FALSE(file.linkTargetPath);
    EXPECT_EQ(file.group, "");
    EXPECT_EQ(file.permissions, 0u);
    EXPECT_TRUE(file.xattrs.empty());
}

// A default-constructed Object holds no data object at all. Converting it gives the record's own
// default, File, whereas "{}" gives Other.
TEST(FlrEntryConversion, NullObjectGivesFileTypeFile) {
    // The record of a missing object is the default record, unlike a missing "fileType".
    EXPECT_EQ(CFileRestoreDataConv::FromDto(dto::Object<dto::CFlrDirInfoDto>()).fileType, EFlrFileType::File);
    EXPECT_EQ(CFileRestoreDataConv::FromDto(dto::Object<dto::CFlrFileInfoDto>()).fileType, EFlrFileType::File);
}

// Each row is checked against both entry kinds, so the directory and file conversions must share
// one name mapping. A null fileType reads as Other.
TEST(FlrEntryConversion, FileTypeNames) {
    const std::pair<const char*, EFlrFileType> rows[] = {
        {R"({"fileType":null})", EFlrFileType::Other},
        {R"({"fileType":"File"})", EFlrFileType::File},
        {R"({"fileType":"Directory"})", EFlrFileType::Directory},
        {R"({"fileType":"Symlink"})", EFlrFileType::Symlink},
        {R"({"fileType":"UnixSocket"})", EFlrFileType::UnixSocket},
        {R"({"fileType":"UnixBlockDevice"})", EFlrFileType::UnixBlockDevice},
        {R"({"fileType":"UnixCharDevice"})", EFlrFileType::UnixCharDevice},
        {R"({"fileType":"UnixFifo"})", EFlrFileType::UnixFifo},
    };
    for (const auto& [json, type] : rows) {
        EXPECT_EQ(Convert<dto::CFlrDirInfoDto>(json).fileType, type) << json;
        EXPECT_EQ(Convert<dto::CFlrFileInfoDto>(json).fileType, type) << json;
    }
}

// Other letter cases, numbers, booleans and unknown names all fail while parsing. No conversion is
// reached.
TEST(FlrEntryConversion, FileTypeOnlyByExactName) {
    for (const char* json : {R"({"fileType":"symlink"})", R"({"fileType":"SYMLINK"})", R"({"fileType":2})",
                             R"({"fileType":"Socket"})", R"({"fileType":true})"}) {
        EXPECT_THROW(Parse<dto::CFlrDirInfoDto>(json), dto::ParsingError) << json;
        EXPECT_THROW(Parse<dto::CFlrFileInfoDto>(json), dto::ParsingError) << json;
    }
}

// "_number" is accepted by the parser but refused by the conversion. The traced failure carries
// the inner message with value 8 and the outer message naming the DTO-to-inner step.
TEST(FlrEntryConversion, NumberMemberIsRefused) {
    for (const char* json : {R"({"fileType":"_number"})", R"({"owner":"x","fileType":"_number"})"}) {
        ExpectTracedFailure([&] { Convert<dto::CFlrDirInfoDto>(json); }, "Unsupported file type: [8].",
                            "Failed to convert file type from DTO to inner type.");
        ExpectTracedFailure([&] { Convert<dto::CFlrFileInfoDto>(json); }, "Unsupported file type: [8].",
                            "Failed to convert file type from DTO to inner type.");
    }
}

// Pushes every field to its limits: size at the largest 64-bit unsigned value, a negative and the
// largest signed 64-bit time, and permissions at the largest 32-bit unsigned value. The unknown
// key "extra" is ignored, and a null attribute stays in the list.
TEST(FlrEntryConversion, FullFileInformation) {
    const SFlrFileInfo info = Convert<dto::CFlrFileInfoDto>(
        R"({"fileType":"Symlink","originalPath":"/etc/ä b","size":18446744073709551615,)"
        R"("creationTimeUtc":-1,"modificationTimeUtc":1700000000,"accessTimeUtc":9223372036854775807,)"
        R"("linkTargetPath":"../x","owner":"root","group":"wheel","permissions":4294967295,)"
        R"("xattrs":[{"name":"user.a","value":[0,104,255]},null,{"name":"user.b","value":[]}],"extra":[1]})");
    EXPECT_EQ(info.fileType, EFlrFileType::Symlink);
    EXPECT_EQ(info.originalPath, "/etc/ä b");
    EXPECT_EQ(info.size, 18446744073709551615u);
    EXPECT_EQ(info.creationTimeUtc, -1);
    EXPECT_EQ(info.modificationTimeUtc, 1700000000);
    EXPECT_EQ(info.accessTimeUtc, 9223372036854775807);
    ASSERT_TRUE(info.linkTargetPath);
    EXPECT_EQ(*info.linkTargetPath, "../x");
    EXPECT_EQ(info.owner, "root");
    EXPECT_EQ(info.group, "wheel");
    EXPECT_EQ(info.permissions, 4294967295u);
    ASSERT_EQ(info.xattrs.size(), 3u);
    EXPECT_EQ(info.xattrs[0].name, "user.a");
    EXPECT_EQ(info.xattrs[0].value, (std::vector<std::uint8_t>{0, 104, 255}));
    // A null attribute keeps its place as an empty one.
    EXPECT_EQ(info.xattrs[1].name, "");
    EXPECT_TRUE(info.xattrs[1].value.empty());
    EXPECT_EQ(info.xattrs[2].name, "user.b");
    EXPECT_TRUE(info.xattrs[2].value.empty());
}

// A null link target and an empty link target must stay distinct: one is an empty pointer, the
// other points to "".
TEST(FlrEntryConversion, LinkTargetNullAgainstEmpty) {
    EXPECT_FALSE(Convert<dto::CFlrFileInfoDto>(R"({"linkTargetPath":null})").linkTargetPath);
    const auto empty = Convert<dto::CFlrFileInfoDto>(R"({"linkTargetPath":""})").linkTargetPath;
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
}

TEST(FlrEntryConversion, AttributeValueRefusals) {
    // A null byte fails the whole conversion, unwrapped.
    try {
        // A null inside a byte array surfaces as the byte reader's runtime_error. The
        // CRestApiException handler stands first so that a wrapped error is caught there and
        // reported, not by the runtime_error handler.
        Convert<dto::CFlrFileInfoDto>(R"({"xattrs":[{"name":"a","value":[1,null,2]}]})");
        ADD_FAILURE() << "accepted";
    } catch (const exc::CRestApiException&) {
        ADD_FAILURE() << "wrapped";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't get value from nullptr pointer");
    }
    // Values outside a byte never reach the conversion.
    for (const char* value : {"256", "-1", "1.5", "true", "\"1\"", "1e2"}) {
        // Each value is placed inside an attribute's byte array. Out of range, fractional,
        // boolean, quoted or exponent forms must all fail the parse.
        const std::string json = std::string(R"({"xattrs":[{"value":[)") + value + "]}]}";
        EXPECT_THROW(Parse<dto::CFlrFileInfoDto>(json), dto::ParsingError) << json;
    }
}

TEST(FlrEntryConversion, WrongKindsFailTheRead) {
    // Each row puts a value of the wrong kind or range in one field: a negative or quoted size,
    // permissions one past the 32-bit range, a numeric owner, an object for xattrs, or a
    // fractional time.
    for (const char* json : {R"({"size":-1})", R"({"size":"1"})", R"({"permissions":4294967296})", R"({"owner":1})",
                             R"({"xattrs":{}})", R"({"creationTimeUtc":1.0})"}) {
        EXPECT_THROW(Parse<dto::CFlrFileInfoDto>(json), dto::ParsingError) << json;
    }
    // Top-level null text is refused by Parse. A null Object is only reachable by constructing it
    // in code, as in the test above.
    EXPECT_THROW(Parse<dto::CFlrFileInfoDto>("null"), dto::ParsingError);
}

TEST(FlrEntryConversion, WrittenKeysInOrder) {
    SFlrFileInfo info;
    info.fileType = EFlrFileType::Directory;
    info.originalPath = "/a";
    info.size = 1;
    info.creationTimeUtc = 2;
    info.modificationTimeUtc = 3;
    info.accessTimeUtc = 4;
    info.owner = "o";
    info.group = "g";
    info.permissions = 0755;
    info.xattrs = {{"n", {104, 105}}};
    // Keys are written in the data object's declared order. Permissions 0755 is octal and is
    // written as 493 decimal. The unset link target is still written, as null.
    EXPECT_EQ(dto::Serialize(CFileRestoreDataConv::ToDto(info)),
              R"({"fileType":"Directory","originalPath":"/a","size":1,"creationTimeUtc":2,)"
              R"("modificationTimeUtc":3,"accessTimeUtc":4,"linkTargetPath":null,"owner":"o",)"
              R"("group":"g","permissions":493,"xattrs":[{"name":"n","value":[104,105]}]})");
    info.linkTargetPath = std::make_shared<std::string>("t");
    // A round trip through ToDto and FromDto must keep a set link target.
    EXPECT_EQ(CFileRestoreDataConv::FromDto(CFileRestoreDataConv::ToDto(info)).linkTargetPath.operator*(), "t");

    SFlrDirInfo dir;
    // A default directory record is written with fileType File and only seven keys. It has no
    // link, group, permissions or xattrs keys, unlike the file form.
    EXPECT_EQ(dto::Serialize(CFileRestoreDataConv::ToDto(dir)),
              R"({"fileType":"File","originalPath":"","size":0,"creationTimeUtc":0,)"
              R"("modificationTimeUtc":0,"accessTimeUtc":0,"owner":""})");
    // Forcing the enum to value 8 makes the inner-to-DTO conversion fail with its own outer
    // message.
    dir.fileType = static_cast<EFlrFileType>(8);
    ExpectTracedFailure([&] { CFileRestoreDataConv::ToDto(dir); }, "Unsupported file type: [8].",
                        "Failed to convert file type from inner to DTO type.");
}

// ---- restore requests --------------------------------------------------------------

TEST(FlrRestoreRequestConversion, ReadsTheAgentsDefaults) {
    // A null inside sourcePaths keeps its place as an empty string. The absent postfix case is
    // shown next.
    const SFlrRestoreTaskRequest request = Convert<dto::CFlrRestoreTaskRequestDto>(
        R"({"sourcePaths":["/a",null,"/c d"],"targetDir":"/restore","overwriteExisting":false,)"
        R"("skipExisting":true,"postfixForExisting":"_old"})");
    EXPECT_EQ(request.sourcePaths, (std::vector<std::string>{"/a", "", "/c d"}));
    EXPECT_EQ(request.targetDir, "/restore");
    EXPECT_FALSE(request.overwriteExisting);
    EXPECT_TRUE(request.skipExisting);
    EXPECT_EQ(request.postfixForExisting, "_old");

    // A null list becomes empty, a null targetDir becomes "", and an absent postfixForExisting
    // becomes "". The two flags are present, so conversion succeeds.
    const SFlrRestoreTaskRequest lean = Convert<dto::CFlrRestoreTaskRequestDto>(
        R"({"sourcePaths":null,"targetDir":null,"overwriteExisting":true,"skipExisting":false})");
    EXPECT_TRUE(lean.sourcePaths.empty());
    EXPECT_EQ(lean.targetDir, "");
    EXPECT_TRUE(lean.overwriteExisting);
    EXPECT_EQ(lean.postfixForExisting, "");

    // A null Object yields the default request, with no paths and overwriteExisting false. The
    // flag requirement of the next test does not apply here.
    const SFlrRestoreTaskRequest none = CFileRestoreDataConv::FromDto(dto::Object<dto::CFlrRestoreTaskRequestDto>());
    EXPECT_TRUE(none.sourcePaths.empty());
    EXPECT_FALSE(none.overwriteExisting);
}

TEST(FlrRestoreRequestConversion, BothFlagsAreRequired) {
    // Absent and null are the same here: both fields start null.
    for (const char* json :
         {R"({"skipExisting":true})", R"({"overwriteExisting":null,"skipExisting":true})",
          R"({"overwriteExisting":true})", R"({"overwriteExisting":true,"skipExisting":null})", "{}"}) {
        // Each row leaves one or both flags null or absent. The traced failure holds the Boolean
        // message, the request-level message and the converter's function name.
        ExpectTracedFailure([&] { Convert<dto::CFlrRestoreTaskRequestDto>(json); },
                            "Can't get value from null-pointer to DTO Boolean.",
                            "Failed to convert copy item request from DTO.", "CFileRestoreDataConv::FromDto(");
    }
}

TEST(FlrRestoreRequestConversion, WrittenWithEveryField) {
    // A default request still writes all five keys, with empty lists, empty texts and false flags.
    // A null never appears in this case.
    EXPECT_EQ(dto::Serialize(CFileRestoreDataConv::ToDto(SFlrRestoreTaskRequest{})),
              R"({"sourcePaths":[],"targetDir":"","overwriteExisting":false,"skipExisting":false,)"
              R"("postfixForExisting":""})");
    // Aggregate order is sourcePaths, targetDir, overwriteExisting, skipExisting,
    // postfixForExisting. The embedded quote must come out escaped.
    SFlrRestoreTaskRequest request{{"/a\"b", "/ü"}, "/t", true, false, ".bak"};
    EXPECT_EQ(dto::Serialize(CFileRestoreDataConv::ToDto(request)),
              R"({"sourcePaths":["/a\"b","/ü"],"targetDir":"/t","overwriteExisting":true,"skipExisting":false,)"
              R"("postfixForExisting":".bak"})");
    // A data object built by hand keeps a field it never set as null.
    dto::CFlrRestoreTaskRequestDto bare;
    bare.overwriteExisting = true;
    // Only overwriteExisting was set on the hand-built object. Every other field is serialized as
    // null instead of a default.
    EXPECT_EQ(dto::Serialize(std::make_shared<dto::CFlrRestoreTaskRequestDto>(bare)),
              R"({"sourcePaths":null,"targetDir":null,"overwriteExisting":true,"skipExisting":null,)"
              R"("postfixForExisting":null})");
}

TEST(FlrRestoreRequestConversion, TextsThatCannotTravelAreRefused) {
    // A NUL byte in a source path or in the target directory is refused by ToDto itself with
    // invalid_argument.
    SFlrRestoreTaskRequest withNul{{std::string("/a\0b", 4)}, "/t", false, false, ""};
    EXPECT_THROW(CFileRestoreDataConv::ToDto(withNul), std::invalid_argument);
    SFlrRestoreTaskRequest targetNul{{}, std::string("/t\0x", 4), false, false, ""};
    EXPECT_THROW(CFileRestoreDataConv::ToDto(targetNul), std::invalid_argument);
    // Not UTF-8: refused when written, never altered.
    SFlrRestoreTaskRequest latin1{{"/caf\xe9"}, "/t", false, false, ""};
    // Byte 0xE9 alone is not valid UTF-8. ToDto lets it through, and Serialize refuses it with
    // runtime_error.
    EXPECT_THROW(dto::Serialize(CFileRestoreDataConv::ToDto(latin1)), std::runtime_error);
}

TEST(FlrRestoreRequestConversion, DefaultRequestKeyOrder) {
    dto::CFlrRestoreTaskDefaultRequestDto question;
    // emplace makes the path list empty rather than null, so it is written as [] rather than null.
    question.pathsInsidePoint.emplace();
    question.dirPathOnTargetHost = "/t";
    question.overwriteExisting = false;
    EXPECT_EQ(dto::Serialize(std::make_shared<dto::CFlrRestoreTaskDefaultRequestDto>(question)),
              R"({"pathsInsidePoint":[],"dirPathOnTargetHost":"/t","overwriteExisting":false})");
}

// ---- mounting, failed mount points, task stats and errors ---------------------------

TEST(FlrMountConversion, MountRequestBody) {
    // The id is nested as an object under "uuidStr" in braced form. An empty mountDir is still
    // written, as "".
    EXPECT_EQ(dto::Serialize(CFileRestoreDataConv::ToDto(SFlrMountOibRequest{CUuid(kId), ""})),
              std::string(R"({"id":{"uuidStr":")") + kId + R"("},"mountDir":""})");
    // A default-constructed CUuid writes the all-zero braced text.
    EXPECT_EQ(dto::Serialize(CFileRestoreDataConv::ToDto(SFlrMountOibRequest{CUuid(), "/mnt/x"})),
              R"({"id":{"uuidStr":"{00000000-0000-0000-0000-000000000000}"},"mountDir":"/mnt/x"})");
}

TEST(FlrMountConversion, FailedMountpoints) {
    const SFlrFailedMountpoint full = Convert<dto::CFlrFailedMountpointDto>(R"({"mountDir":"/m","reason":"busy"})");
    EXPECT_EQ(full.mountDir, "/m");
    EXPECT_EQ(full.reason, "busy");
    // A null mountDir and an absent reason both become "".
    const SFlrFailedMountpoint empty = Convert<dto::CFlrFailedMountpointDto>(R"({"mountDir":null})");
    EXPECT_EQ(empty.mountDir, "");
    EXPECT_EQ(empty.reason, "");
}

TEST(FlrTaskConversion, StatsDefaultsAndRanges) {
    // A null isRunning reads as false, and the unknown key is ignored. All the numbers default to
    // zero.
    const SFlrRestoreTaskStats none = Convert<dto::CFlrRestoreTaskStatsDto>(R"({"isRunning":null,"unknown":"x"})");
    EXPECT_FALSE(none.isRunning);
    EXPECT_EQ(none.percents, 0);
    EXPECT_EQ(none.overallSize, 0u);
    EXPECT_EQ(none.processedSize, 0u);
    EXPECT_EQ(none.usn, 0u);

    const SFlrRestoreTaskStats full = Convert<dto::CFlrRestoreTaskStatsDto>(
        R"({"isRunning":true,"percents":-3,"overallSize":10,"processedSize":4,"usn":18446744073709551615})");
    EXPECT_TRUE(full.isRunning);
    EXPECT_EQ(full.percents, -3);
    EXPECT_EQ(full.overallSize, 10u);
    EXPECT_EQ(full.processedSize, 4u);
    EXPECT_EQ(full.usn, 18446744073709551615u);

    // 2147483648 is one past the signed 32-bit range for percents. A quoted boolean and a negative
    // usn are also refused.
    for (const char* json : {R"({"percents":2147483648})", R"({"isRunning":"true"})", R"({"usn":-1})"})
        EXPECT_THROW(Parse<dto::CFlrRestoreTaskStatsDto>(json), dto::ParsingError) << json;

    // Writing the converted stats back gives the same text as was read.
    EXPECT_EQ(dto::Serialize(CFileRestoreDataConv::ToDto(full)),
              R"({"isRunning":true,"percents":-3,"overallSize":10,"processedSize":4,"usn":18446744073709551615})");
}

TEST(FlrTaskConversion, StatsRequestWaitFirst) {
    dto::CFlrRestoreTaskStatsRequestDto request;
    request.usn = 0;
    request.waitMs = 0;
    // waitMs is written before usn, whatever order they were assigned in. Key order comes from the
    // data object's declaration.
    EXPECT_EQ(dto::Serialize(std::make_shared<dto::CFlrRestoreTaskStatsRequestDto>(request)),
              R"({"waitMs":0,"usn":0})");
}

TEST(FlrTaskConversion, Errors) {
    const SFlrRestoreTaskError error = Convert<dto::CFlrRestoreTaskErrorDto>(
        R"({"pathInsidePoint":"/a","pathOnTargetHost":"/t/a","failureReason":"denied"})");
    EXPECT_EQ(error.pathInsidePoint, "/a");
    EXPECT_EQ(error.pathOnTargetHost, "/t/a");
    EXPECT_EQ(error.failureReason, "denied");
    // For error records, absent keys become empty strings.
    const SFlrRestoreTaskError empty = Convert<dto::CFlrRestoreTaskErrorDto>("{}");
    EXPECT_EQ(empty.pathInsidePoint, "");
    EXPECT_EQ(empty.failureReason, "");
    // Keys are written as pathInsidePoint, pathOnTargetHost, failureReason.
    EXPECT_EQ(dto::Serialize(CFileRestoreDataConv::ToDto(error)),
              R"({"pathInsidePoint":"/a","pathOnTargetHost":"/t/a","failureReason":"denied"})");
}

}  // namespace
}  // namespace flr_conversion_test
