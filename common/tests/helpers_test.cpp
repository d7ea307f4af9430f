// Miscellaneous helpers: wildcards and regular-expression finders, ranges, the console
// question, the locale fix, the executable-type probe and the copy-wrapper failure.

#include "common/utilities/helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <boost/regex.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "helpers_log_capture.h"
#include "temp_directory.h"

namespace {

using common::testing::LogCapture;
using common::testing::TempDirectory;
namespace helpers = common::utilities::helpers;
namespace log_level = common::log_level;

using common::testing::kHelperRecords;

// --------------------------------------------------------------------------------------------
// Wildcards

struct WildcardCase {
    // Each row gives the exact regex text WildcardToRegex must produce, plus samples that must and
    // must not match all of it.
    std::string name;
    std::string pattern;
    std::string regex;
    std::vector<std::string> matching;
    std::vector<std::string> notMatching;
};

class WildcardTest : public ::testing::TestWithParam<WildcardCase> {};

// std::regex_match anchors the whole text, so "*.txt" matches ".txt" but not "a.txt.bak".
// Characters such as _ and - pass through unescaped.
TEST_P(WildcardTest, EscapesSpecialCharactersAndTranslatesWildcards) {
    const WildcardCase& row = GetParam();
    const std::string regex = helpers::WildcardToRegex(row.pattern);
    EXPECT_EQ(regex, row.regex);
    const std::regex compiled(regex);
    for (const auto& text : row.matching) {
        EXPECT_TRUE(std::regex_match(text, compiled)) << text;
    }
    for (const auto& text : row.notMatching) {
        EXPECT_FALSE(std::regex_match(text, compiled)) << text;
    }
}

// In the last row, "(*)?" becomes "\(.*\).", so "(ab)" fails because "?" demands exactly one more
// character.
INSTANTIATE_TEST_SUITE_P(
    Rows, WildcardTest,
    ::testing::Values(
        WildcardCase{"Plain", "abc_1-2", "abc_1-2", {"abc_1-2"}, {"abc"}},
        WildcardCase{"Star", "*.txt", R"(.*\.txt)", {"a.txt", ".txt"}, {"atxt", "a.txt.bak"}},
        WildcardCase{"Question", "file?.log", R"(file.\.log)", {"file1.log"}, {"file.log", "file12.log"}},
        WildcardCase{
            "EverySpecialCharacter", R"(\.^$[]+{}|)(x)", R"(\\\.\^\$\[\]\+\{\}\|\)\(x)", {R"(\.^$[]+{}|)(x)"}, {"x"}},
        WildcardCase{"WildcardsBetweenSpecials", "(*)?", R"(\(.*\).)", {"(ab)c", "()d"}, {"(ab)"}}),
    [](const auto& info) { return info.param.name; });

// --------------------------------------------------------------------------------------------
// Regular-expression finders

TEST(RegexGroups, NamedGroupsBySearchAndByWholeMatch) {
    // Named groups use Boost syntax, which is why a broken pattern raises boost::regex_error.
    const std::string pattern = R"((?<key>\w+)=(?<value>\d+)?)";
    // nullopt means the pattern found nothing. A group that took no part, or a name the pattern
    // lacks, gives an empty string instead.
    EXPECT_EQ(helpers::RegexSearchGroup(pattern, "set a=12;", "value"), "12");
    EXPECT_EQ(helpers::RegexSearchGroup(pattern, "set a=;", "value"), "") << "a group that took no part is empty";
    EXPECT_EQ(helpers::RegexSearchGroup(pattern, "set a=12;", "missing"), "");
    EXPECT_EQ(helpers::RegexSearchGroup(pattern, "nothing here", "key"), std::nullopt);

    EXPECT_EQ(helpers::RegexMatchGroup(pattern, "a=12", "key"), "a");
    EXPECT_EQ(helpers::RegexMatchGroup(pattern, "set a=12;", "key"), std::nullopt) << "must cover the whole text";
    EXPECT_THROW(helpers::RegexSearchGroup("(?<open", "x", "open"), boost::regex_error);
}

TEST(RegexGroups, NumberedGroupsOfTheFirstMatch) {
    const std::string pattern = R"((\d+)-(x)?(\w+))";
    // Only the first match counts: element 0 is "12-ab", then "12", then "" for the unused (x)?,
    // then "ab".
    EXPECT_THAT(helpers::GetRegexGroups(pattern, "id 12-ab 34-cd"), ::testing::ElementsAre("12-ab", "12", "", "ab"));
    EXPECT_TRUE(helpers::GetRegexGroups(pattern, "none").empty());
    EXPECT_EQ(helpers::FindRegexGroup(pattern, "12-ab", 1), "12");
    // Unlike GetRegexGroups, FindRegexGroup gives nullopt for a group that took no part, just as
    // for an index past the last group. Its std::regex_error shows these two use std::regex.
    EXPECT_EQ(helpers::FindRegexGroup(pattern, "12-ab", 2), std::nullopt);
    EXPECT_EQ(helpers::FindRegexGroup(pattern, "12-ab", 4), std::nullopt);
    EXPECT_EQ(helpers::FindRegexGroup(pattern, "none", 0), std::nullopt);
    EXPECT_THROW(helpers::GetRegexGroups("(", "x"), std::regex_error);
}

struct FindCase {
    std::string name;
    std::string text;
    // Results are compared through their text forms, with nullopt meaning nothing may be found.
    std::optional<std::string> found;  // the value's own text form
};

class FindVersionTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindVersionTest, FindsTheFirstDottedNumber) {
    // Traced: "macOS 10.13.6" fills the missing fourth part with 0, giving 10.13.6.0. A fifth part
    // is ignored, and a bare number without a point finds nothing. 4294967296 is 2^32, and a part
    // that large makes the search give nothing.
    const auto version = helpers::FindVersion(GetParam().text);
    EXPECT_EQ(version ? std::optional(version->ToString()) : std::nullopt, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Rows, FindVersionTest,
                         ::testing::Values(FindCase{"FourParts", "Product 6.1.2.345 (build)", "6.1.2.345"},
                                           FindCase{"ThreeParts", "macOS 10.13.6", "10.13.6.0"},
                                           FindCase{"FirstOfTwo", "1.2 then 3.4", "1.2.0.0"},
                                           FindCase{"FifthPartIgnored", "v1.2.3.4.5", "1.2.3.4"},
                                           FindCase{"NoPoint", "build 42", std::nullopt},
                                           FindCase{"PartTooLarge", "4294967296.1", std::nullopt}),
                         [](const auto& info) { return info.param.name; });

class FindGuidTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindGuidTest, FindsTheFirstGuidInEitherCase) {
    // Only the dashed form is found, in either case and inside braces. The first of two wins, and
    // the result prints in lowercase.
    const auto guid = helpers::FindGuid(GetParam().text);
    EXPECT_EQ(guid ? std::optional(guid->ToString()) : std::nullopt, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FindGuidTest,
    ::testing::Values(FindCase{"UpperCaseInBraces", "job {C6DA2169-975A-4865-9E10-F4B453FB981B} started",
                               "c6da2169-975a-4865-9e10-f4b453fb981b"},
                      FindCase{"FirstOfTwo",
                               "c6da2169-975a-4865-9e10-f4b453fb981b 00000000-0000-0000-0000-000000000001",
                               "c6da2169-975a-4865-9e10-f4b453fb981b"},
                      FindCase{"WithoutDashes", "c6da2169975a48659e10f4b453fb981b", std::nullopt},
                      FindCase{"None", "no identifier", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(MakeRange, ConsecutiveIntegersUpToTheEnd) {
    // The end is excluded, and a range whose end is not above its start is empty. The last row
    // gives the two values just below 2147483647.
    EXPECT_THAT(helpers::MakeRange(3, 6), ::testing::ElementsAre(3, 4, 5));
    EXPECT_THAT(helpers::MakeRange(-2, 1), ::testing::ElementsAre(-2, -1, 0));
    EXPECT_TRUE(helpers::MakeRange(5, 5).empty());
    EXPECT_TRUE(helpers::MakeRange(6, 3).empty());
    EXPECT_EQ(helpers::MakeRange(2147483645, 2147483647).size(), 2U);
}

// --------------------------------------------------------------------------------------------
// The console question

struct AnswerCase {
    std::string name;
    std::string input;
    // answer is empty for a cancelled question. records holds the expected log texts and prompts
    // the expected console output.
    std::optional<bool> answer;  // empty: cancelled
    std::vector<std::string> records;
    std::string prompts;
};

class InputYesOrNotTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(InputYesOrNotTest, AcceptsOnlyTheFourAnswers) {
    const AnswerCase& row = GetParam();
    std::istringstream input(row.input);
    std::ostringstream output;
    // std::cin and std::cout read and write through string streams for the call. Both are restored
    // before any check, and clear() removes the end-of-input state the exhausted stream leaves on
    // std::cin.
    auto* const oldInput = std::cin.rdbuf(input.rdbuf());
    auto* const oldOutput = std::cout.rdbuf(output.rdbuf());
    LogCapture::Instance().Clear();
    std::optional<bool> answer;
    std::string error;
    try {
        answer = helpers::InputYesOrNot("Continue?");
    } catch (const std::runtime_error& caught) {
        error = caught.what();
    }
    std::cin.rdbuf(oldInput);
    std::cout.rdbuf(oldOutput);
    std::cin.clear();

    EXPECT_EQ(answer, row.answer);
    // Cancelling is reported only through the exception; a recognised answer returns with no
    // error.
    EXPECT_EQ(error, row.answer ? "" : "The operation was cancelled.");
    std::vector<std::string> records;
    for (const auto& record : LogCapture::Instance().RecordsStartingWith(kHelperRecords)) {
        EXPECT_EQ(record.level, log_level::kInfo);
        records.push_back(record.text);
    }
    EXPECT_EQ(records, row.records);
    EXPECT_EQ(output.str(), row.prompts);
}

// Only y, yes, n and no are accepted, in any case and without trimming. Each other line is logged
// upper-cased at info level and the question printed again; the question is not printed before the
// first read. A final "Y" without a line end still counts. Input that ends without an answer
// cancels.
INSTANTIATE_TEST_SUITE_P(Rows, InputYesOrNotTest,
                         ::testing::Values(AnswerCase{"LowerCaseNoAtOnce", "n\n", false, {}, ""},
                                           AnswerCase{"UnrecognisedThenYes",
                                                      "maybe\nyes\n",
                                                      true,
                                                      {"CommonHelpersUtilities.InputYesOrNot: User input: MAYBE"},
                                                      "Continue?\n"},
                                           AnswerCase{"LastLineWithoutLineEnd", "Y", true, {}, ""},
                                           AnswerCase{"NothingIsTrimmed",
                                                      " y\nNo.\nNO\n",
                                                      false,
                                                      {"CommonHelpersUtilities.InputYesOrNot: User input:  Y",
                                                       "CommonHelpersUtilities.InputYesOrNot: User input: NO."},
                                                      "Continue?\nContinue?\n"},
                                           AnswerCase{"NoInput", "", std::nullopt, {}, ""},
                                           AnswerCase{"InputEndsWithoutAnswer",
                                                      "what\n",
                                                      std::nullopt,
                                                      {"CommonHelpersUtilities.InputYesOrNot: User input: WHAT"},
                                                      "Continue?\n"}),
                         [](const auto& info) { return info.param.name; });

// --------------------------------------------------------------------------------------------
// Environment and external programs

TEST(FixDefaultLocale, SetsLcAllToC) {
    ::setenv("LC_ALL", "xx_YY.UTF-8", 1);
    // LC_ALL must end up as "C" even when it was set to something else before.
    helpers::FixDefaultLocale();
    EXPECT_STREQ(::getenv("LC_ALL"), "C");
}

// The first comma-separated field of what "file" says about the path, asked independently.
std::string FileDescription(const std::string& path) {
    // -b leaves the file name out of the description and "--" keeps a path starting with "-" from
    // being read as an option. The quotes pass the path to the shell as one word. When neither a
    // comma nor a line end is found, the whole output is returned.
    FILE* pipe = ::popen(("file -b -- '" + path + "'").c_str(), "r");
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        text += buffer;
    }
    ::pclose(pipe);
    return text.substr(0, text.find_first_of(",\n"));
}

class ExecutableTypeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A GTEST_SKIP in SetUp skips the test body as well.
        if (::system("command -v file > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "the \"file\" program is not installed";
        }
    }

    // The script gets read, write and execute for the owner only.
    std::string Script(const std::string& name) {
        const std::string path = directory_.File(name);
        std::ofstream(path) << "#!/bin/sh\necho hello\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    TempDirectory directory_;
};

TEST_F(ExecutableTypeTest, FirstFieldOfTheDescription) {
    const std::string path = Script("probe.sh");
    const std::string expected = FileDescription(path);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(helpers::GetExecutableType(path), expected);
    EXPECT_EQ(helpers::GetExecutableType("/bin/sh"), FileDescription("/bin/sh"));
}

// The file is named like an option and reached by a relative name, so the working directory is
// changed and then restored before anything is checked.
TEST_F(ExecutableTypeTest, PathThatLooksLikeAnOptionIsDescribedAsAPath) {
    Script("-v");
    const auto oldDirectory = std::filesystem::current_path();
    std::filesystem::current_path(directory_.Path());
    const std::string type = helpers::GetExecutableType("-v");
    const std::string expected = FileDescription("-v");
    std::filesystem::current_path(oldDirectory);
    EXPECT_EQ(type, expected);
}

// With PATH pointing at a directory that does not exist, the program cannot be found. The helper
// must then return an empty type and log nothing from its category.
TEST_F(ExecutableTypeTest, WithoutTheProgramTheTypeIsEmptyAndNothingIsLogged) {
    const std::string path = Script("probe.sh");
    const std::string oldPath = ::getenv("PATH");
    ::setenv("PATH", directory_.File("empty").c_str(), 1);
    LogCapture::Instance().Clear();
    const std::string type = helpers::GetExecutableType(path);
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(type, "");
    EXPECT_TRUE(LogCapture::Instance().RecordsStartingWith(kHelperRecords).empty());
}

// --------------------------------------------------------------------------------------------

TEST(ThrowCopyWrapperMessage, ThrowsAndLogsWhereTheValueWasWrapped) {
    // With a file name, exactly one error record names the value's type and the place where it was
    // wrapped. With an empty name nothing is logged, but the same exception is still thrown.
    for (const std::string file : {"unit.cpp", ""}) {
        LogCapture::Instance().Clear();
        try {
            helpers::__ThrowCopyWrapperMessage(file, 12, "Secret");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(
                error.what(),
                "Failed to copy the type value: Secret. Please contact the technical support team for assistance.");
        }
        const auto records = LogCapture::Instance().RecordsStartingWith(kHelperRecords);
        if (file.empty()) {
            EXPECT_TRUE(records.empty());
        } else {
            ASSERT_EQ(records.size(), 1U);
            EXPECT_EQ(records[0].level, log_level::kError);
            EXPECT_EQ(
                records[0].text,
                "CommonHelpersUtilities.__ThrowCopyWrapperMessage: Copy value of type: Secret, wrapped at unit.cpp:12");
        }
    }
}

}  // namespace
