// Job-session records against their JSON: the wire enums as the data objects carry
// them, what each key (absent, null, set) reads as, the order in which required members
// fail, and the written forms.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/enums/EnumDataConvs.h"
#include "scopes/jobSession/JobSessionDataConv.h"

namespace agentclientlib::internal {
namespace job_session_conversion_test {
namespace {

namespace exc = agentclientlib::exc;
using Conv = CJobSessionDataConv;
using json = nlohmann::ordered_json;

// Four distinct identifiers, so a field read from the wrong key shows up as a mismatch; kPoint is
// used both as the session's point and as the repository's identifier.
const CUuid kId("{11111111-2222-4333-8444-555555555555}");
const CUuid kJob("{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}");
const CUuid kPoint("{01234567-89ab-4cde-8f01-23456789abcd}");
const CUuid kRetried("{0f8fad5b-d9cb-469f-a165-70867728950e}");

// Wraps an identifier in the object shape the data objects read: one "uuidStr" key holding the
// braced text. A bare string in place of this object is refused, as the strict-type test shows.
json Id(const CUuid& id) { return {{"uuidStr", id.ToStr()}}; }

// Every key of a job session, with values at the edges. usn is the largest unsigned 64-bit value
// and creationTimeUtc is negative, so a narrowing or a sign change shows. The written-form test
// compares against this body.
json FullSession() {
    return {{"id", Id(kId)},
            {"jobId", Id(kJob)},
            {"pointId", Id(kPoint)},
            {"usn", 18446744073709551615ull},
            {"jobName", "Nightly"},
            {"jobState", "FinishedWithWarning"},
            {"creationTimeUtc", -1},
            {"startTimeUtc", 1700000000},
            {"endTimeUtc", 1700000100},
            {"type", "Restore"},
            {"retriedSessionId", Id(kRetried)},
            {"percentCompleted", 100}};
}

// Shared by the details and mount-details bodies. freeSpace is negative and the mode is a
// non-default member, so a default cannot pass for a value read.
json FullOperationInfo() {
    return {{"repoId", Id(kPoint)},
            {"repoName", "Repo"},
            {"repoType", "ObjectStorage"},
            {"repoSizeInfo", {{"totalSpace", 100}, {"freeSpace", -1}}},
            {"objectStorageOperationMode", "Gated"}};
}

// retriesInfo gives distinct numbers to its two counters (3 and 2), so swapping them is caught.
json FullDetails() {
    return {{"oibId", Id(kId)},
            {"algorithm", "Increment"},
            {"operationInfo", FullOperationInfo()},
            {"retriesInfo", {{"isLastAttempt", false}, {"totalAttempts", 3}, {"currentAttempt", 2}}}};
}

// Key order here is the order the written log line is compared against, byte for byte.
json FullLogLine() {
    return {{"severity", "Warn"},    {"updateUsn", 7},     {"timestampUtc", 5},
            {"lastTimestampUtc", 6}, {"cookie", Id(kJob)}, {"text", "disk almost full"}};
}

// targetLoad is the largest 32-bit signed value, readSizeBytes the largest unsigned 64-bit value,
// and two fields are negative. Each figure is distinct, so a field that lands in the wrong member
// shows.
json FullProgress() {
    return {{"sourceProcessingLoad", 1},
            {"sourceReadLoad", -2},
            {"networkLoad", 3},
            {"targetLoad", 2147483647},
            {"networkThrottlingEnabled", true},
            {"repositoryThrottlingEnabled", false},
            {"readSizeBytes", 18446744073709551615ull},
            {"processedSizeBytes", -5},
            {"transferredSizeBytes", 6},
            {"processingRateByteInSec", 7}};
}

// The same operation info as the details body, under a different outer record.
json FullMountDetails() {
    return {{"mountPoint", "/mnt/x"}, {"oibId", Id(kId)}, {"operationInfo", FullOperationInfo()}};
}

// Goes through text on purpose: the body is dumped and then deserialized, as a wire answer would
// be. The return type is whatever FromDto's overload gives, which is a pointer for most records
// and a plain value for the queue entry.
template <class Dto>
auto Read(const json& body) {
    // A parse failure throws dto::ParsingError here, before the conversion runs.
    return Conv::FromDto(dto::Deserialize<dto::Object<Dto>>(body.dump()));
}

// ---- the four wire enums as the data objects carry them ------------------------------

struct SEnumTable {
    // Also chooses, in the test, which enum's registry is checked.
    const char* name;
    // `_number` is registered like any member, with the number just past the last real one, for
    // example 10 for JobSessionState.
    std::vector<std::pair<std::string, std::int64_t>> members;      // index order, `_number` last
    // Puts the name into a full body's enum key and returns the number the data object reads for
    // it.
    std::function<std::int64_t(const std::string&)> readInSession;  // through the data object's key
    // The reverse of the registry: number to name, through dto::EnumName.
    std::function<std::string(std::int64_t)> nameOf;
};

// Makes gtest print the row's name instead of its bytes.
void PrintTo(const SEnumTable& row, std::ostream* os) { *os << row.name; }

// Lists the registry in its own order, entries 0 to count-1. This order is compared with the
// table's order, so reordered entries fail.
template <class E>
std::vector<std::pair<std::string, std::int64_t>> Members() {
    std::vector<std::pair<std::string, std::int64_t>> out;
    const dto::SEnumInfo& info = dto::EnumInfoOf<E>();
    for (std::size_t i = 0; i < info.count; ++i)
        out.emplace_back(std::string(info.entries[i].name), info.entries[i].number);
    return out;
}

// The cast lets any number through, including numbers in gaps, which EnumName then has to refuse.
template <class E>
std::function<std::string(std::int64_t)> NameOf() {
    return [](std::int64_t n) { return dto::EnumName(static_cast<E>(n)); };
}

// The member pointer picks the enum field of the data object, so one helper serves all four
// tables.
template <class Dto, class E>
std::function<std::int64_t(const std::string&)> ReadKey(json body, const char* key, dto::Enum<E> Dto::*field) {
    // The body is captured by value and the lambda is mutable. Each call overwrites only this key
    // in its own copy, and the rest of the body stays complete, so only the enum value can make
    // the read fail.
    return [body, key, field](const std::string& name) mutable {
        body[key] = name;
        const auto object = dto::Deserialize<dto::Object<Dto>>(body.dump());
        // Dereferences the object, then the field, then the Enum wrapper to reach the enumerator.
        return dto::EnumNumber(*((*object).*field));
    };
}

class JobSessionWireEnums : public ::testing::TestWithParam<SEnumTable> {};

// A table whose name matches no branch leaves `registered` empty, and the first expectation then
// fails.
TEST_P(JobSessionWireEnums, NamesAndNumbersInIndexOrder) {
    const SEnumTable& table = GetParam();
    std::vector<std::pair<std::string, std::int64_t>> registered;
    if (std::string(table.name) == "JobSessionLogSeverity") registered = Members<dto::EJobSessionLogSeverityDto>();
    if (std::string(table.name) == "JobSessionState") registered = Members<dto::EJobSessionStateDto>();
    if (std::string(table.name) == "JobSessionType") registered = Members<dto::EJobSessionTypeDto>();
    if (std::string(table.name) == "ObjectStorageOperationMode")
        registered = Members<dto::EObjectStorageOperationModeDto>();
    EXPECT_EQ(registered, table.members);
    // Each name must read as its number through a real body and print back as the same name.
    // `_number` is included: the wire reads it, and only the conversion refuses it.
    for (const auto& [name, number] : table.members) {
        SCOPED_TRACE(name);
        EXPECT_EQ(table.readInSession(name), number);
        EXPECT_EQ(table.nameOf(number), name);
    }
}

// Names are matched exactly. The first member lower-cased (for example "inprogress"), an unknown
// word and an empty string must each make the whole deserialization throw, not fall back to a
// default.
TEST_P(JobSessionWireEnums, OtherSpellingsFailTheWholeBody) {
    const SEnumTable& table = GetParam();
    std::string lower = table.members.front().first;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& name : {lower, std::string("Nothing"), std::string("")}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(table.readInSession(name), dto::ParsingError);
    }
}

// JobSessionState jumps from 1 to 6, and the table lists the numbers as registered rather than as
// consecutive indexes.
INSTANTIATE_TEST_SUITE_P(
    Tables, JobSessionWireEnums,
    ::testing::Values(SEnumTable{"JobSessionLogSeverity",
                                 {{"InProgress", 0}, {"Info", 1}, {"Warn", 2}, {"Err", 3}, {"_number", 4}},
                                 ReadKey(FullLogLine(), "severity", &dto::CJobSessionLogMsgDto::severity),
                                 NameOf<dto::EJobSessionLogSeverityDto>()},
                      SEnumTable{"JobSessionState",
                                 {{"Pending", 0},
                                  {"InProgress", 1},
                                  {"Finished", 6},
                                  {"Failed", 7},
                                  {"IsStopping", 8},
                                  {"FinishedWithWarning", 9},
                                  {"_number", 10}},
                                 ReadKey(FullSession(), "jobState", &dto::CJobSessionDto::jobState),
                                 NameOf<dto::EJobSessionStateDto>()},
                      SEnumTable{"JobSessionType",
                                 {{"Unknown", 0},
                                  {"Backup", 1},
                                  {"Restore", 2},
                                  {"Mount", 3},
                                  {"Import", 4},
                                  {"Export", 5},
                                  {"System", 6},
                                  {"Transform", 7},
                                  {"Archive", 8},
                                  {"_number", 9}},
                                 ReadKey(FullSession(), "type", &dto::CJobSessionDto::type),
                                 NameOf<dto::EJobSessionTypeDto>()},
                      SEnumTable{"ObjectStorageOperationMode",
                                 {{"Unknown", 0}, {"Direct", 1}, {"Gated", 2}, {"_number", 3}},
                                 ReadKey(FullOperationInfo(), "objectStorageOperationMode",
                                         &dto::CJobSessionOperationInfoDto::objectStorageOperationMode),
                                 NameOf<dto::EObjectStorageOperationModeDto>()}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers 2 to 5 fall in the state enum's gap, and naming one throws instead of giving an empty or
// made-up name.
TEST(JobSessionWireEnumsGaps, StateNumbersTwoToFiveHaveNoName) {
    for (int n = 2; n <= 5; ++n) {
        EXPECT_THROW(dto::EnumName(static_cast<dto::EJobSessionStateDto>(n)), std::runtime_error) << n;
    }
}

// ---- reading ------------------------------------------------------------------------------

TEST(JobSessionConv, FullSession) {
    // Reads every field of the full body and checks each against its source, including the extreme
    // usn and the negative creation time.
    const auto s = Read<dto::CJobSessionDto>(FullSession());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->id, kId);
    EXPECT_EQ(s->jobId, kJob);
    EXPECT_EQ(s->pointId, kPoint);
    EXPECT_EQ(s->usn, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(s->jobName, "Nightly");
    EXPECT_EQ(s->jobState, EJobSessionState::FinishedWithWarning);
    EXPECT_EQ(s->creationTimeUtc, -1);
    EXPECT_EQ(s->startTimeUtc, 1700000000);
    EXPECT_EQ(s->endTimeUtc, 1700000100);
    EXPECT_EQ(s->type, EJobSessionType::Restore);
    EXPECT_EQ(s->retriedSessionId, kRetried);
    EXPECT_EQ(s->percentCompleted, 100);

    // The retried-session identifier is optional: an absent key and an explicit null both read as
    // an empty identifier.
    json noRetried = FullSession();
    noRetried.erase("retriedSessionId");
    EXPECT_TRUE(Read<dto::CJobSessionDto>(noRetried)->retriedSessionId.IsEmpty());
    noRetried["retriedSessionId"] = nullptr;
    EXPECT_TRUE(Read<dto::CJobSessionDto>(noRetried)->retriedSessionId.IsEmpty());
}

// One test per record kind, each reading a body where every key is set.
TEST(JobSessionConv, DetailsMountDetailsLogLineProgressAndQueueEntry) {
    const auto d = Read<dto::CJobSessionDetailsDto>(FullDetails());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->oibId, kId);
    EXPECT_EQ(d->algorithm, EOibAlgorithm::Increment);
    EXPECT_EQ(d->operationInfo.repoId, kPoint);
    EXPECT_EQ(d->operationInfo.repoName, "Repo");
    EXPECT_EQ(d->operationInfo.repoType, EBackupRepositoryType::ObjectStorage);
    ASSERT_NE(d->operationInfo.repoSizeInfo, nullptr);
    EXPECT_EQ(d->operationInfo.repoSizeInfo->totalSpace, 100);
    EXPECT_EQ(d->operationInfo.repoSizeInfo->freeSpace, -1);
    EXPECT_EQ(d->operationInfo.objectStorageOperationMode, EObjectStorageOperationMode::Gated);
    EXPECT_FALSE(d->retriesInfo.isLastAttempt);
    EXPECT_EQ(d->retriesInfo.totalAttempts, 3u);
    EXPECT_EQ(d->retriesInfo.currentAttempt, 2u);

    // repoSizeInfo is the only nested member here that may be missing. Absent or null, it gives a
    // null pointer rather than a failure.
    json noSize = FullDetails();
    noSize["operationInfo"].erase("repoSizeInfo");
    EXPECT_EQ(Read<dto::CJobSessionDetailsDto>(noSize)->operationInfo.repoSizeInfo, nullptr);
    noSize["operationInfo"]["repoSizeInfo"] = nullptr;
    EXPECT_EQ(Read<dto::CJobSessionDetailsDto>(noSize)->operationInfo.repoSizeInfo, nullptr);

    const auto m = Read<dto::CJobSessionMountDetailsDto>(FullMountDetails());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mountPoint, "/mnt/x");
    EXPECT_EQ(m->oibId, kId);
    EXPECT_EQ(m->operationInfo.repoName, "Repo");

    // The cookie reads back as the job identifier it was given, not as the session's.
    const auto l = Read<dto::CJobSessionLogMsgDto>(FullLogLine());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->severity, EJobSessionLogSeverity::Warn);
    EXPECT_EQ(l->updateUsn, 7u);
    EXPECT_EQ(l->timestampUtc, 5);
    EXPECT_EQ(l->lastTimestampUtc, 6);
    EXPECT_EQ(l->cookie, kJob);
    EXPECT_EQ(l->text, "disk almost full");

    const auto p = Read<dto::CJobSessionProgressDetailsDto>(FullProgress());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sourceProcessingLoad, 1);
    EXPECT_EQ(p->sourceReadLoad, -2);
    EXPECT_EQ(p->networkLoad, 3);
    EXPECT_EQ(p->targetLoad, 2147483647);
    EXPECT_TRUE(p->networkThrottlingEnabled);
    EXPECT_FALSE(p->repositoryThrottlingEnabled);
    EXPECT_EQ(p->readSizeBytes, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(p->processedSizeBytes, -5);
    EXPECT_EQ(p->transferredSizeBytes, 6);
    EXPECT_EQ(p->processingRateByteInSec, 7);

    // The throttling flags default to false when absent or null, unlike the required numbers,
    // which fail.
    json noFlags = FullProgress();
    noFlags.erase("networkThrottlingEnabled");
    noFlags["repositoryThrottlingEnabled"] = nullptr;
    const auto q = Read<dto::CJobSessionProgressDetailsDto>(noFlags);
    EXPECT_FALSE(q->networkThrottlingEnabled);
    EXPECT_FALSE(q->repositoryThrottlingEnabled);

    // The queue entry converts to a value, not a pointer, so its members are reached with a dot; a
    // null jobId gives an empty identifier.
    const auto entry = Read<dto::CJobSessionInQueueInfoDto>(json{{"id", Id(kId)}, {"jobId", nullptr}});
    EXPECT_EQ(entry.id, kId);
    EXPECT_TRUE(entry.jobId.IsEmpty());
}

// An empty Object stands for a JSON null; these five records convert it to a null pointer. The
// queue entry is not among them, since it has no pointer to leave empty and throws instead.
TEST(JobSessionConv, NullObjectsGiveEmptyPointersWhereThePointerCanBeEmpty) {
    EXPECT_EQ(Conv::FromDto(dto::Object<dto::CJobSessionDto>()), nullptr);
    EXPECT_EQ(Conv::FromDto(dto::Object<dto::CJobSessionLogMsgDto>()), nullptr);
    EXPECT_EQ(Conv::FromDto(dto::Object<dto::CJobSessionProgressDetailsDto>()), nullptr);
    EXPECT_EQ(Conv::FromDto(dto::Object<dto::CJobSessionMountDetailsDto>()), nullptr);
    EXPECT_EQ(Conv::FromDto(dto::Object<dto::CJobSessionDetailsDto>()), nullptr);
}

// Each row swaps one key of a full body for a value of the wrong wire type. percentCompleted
// refuses both 65536 and -1 although 100 reads. jobState refuses 6 although 6 is a member's
// number, because enums are read only by name.
TEST(JobSessionConv, ReadsAreStrictAboutTheWireTypes) {
    for (const auto& [key, value] : std::vector<std::pair<std::string, json>>{{"percentCompleted", 65536},
                                                                              {"percentCompleted", -1},
                                                                              {"usn", -1},
                                                                              {"usn", "5"},
                                                                              {"id", kId.ToStrNoBraces()},
                                                                              {"jobName", 5},
                                                                              {"jobState", 6}}) {
        SCOPED_TRACE(key + "=" + value.dump());
        json body = FullSession();
        body[key] = value;
        EXPECT_THROW(Read<dto::CJobSessionDto>(body), dto::ParsingError);
    }
    // Keys the data object does not declare are skipped.
    json extra = FullSession();
    extra["somethingNew"] = {{"nested", {1, 2}}};
    EXPECT_NE(Read<dto::CJobSessionDto>(extra), nullptr);
}

// ---- which member fails first ---------------------------------------------------------------

// The failure text: a library exception's own message (its trace lines aside), else what().
std::string Failure(const std::function<void()>& convert) {
    // The library exception is caught first so that its GetMessage text is taken, not what(). An
    // empty result means the conversion did not throw, which matches the rows whose expected
    // failure is "".
    try {
        convert();
    } catch (const exc::CRestApiException& e) {
        return e.GetMessage();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Each row removes or nulls members so that the first member checked fails.
struct SRequiredCase {
    const char* label;
    std::function<void()> convert;
    // Compared exactly, so wording and the final period both matter.
    const char* failure;  // "" : converts
};

void PrintTo(const SRequiredCase& row, std::ostream* os) { *os << row.label; }

// A full body with keys removed (`drop`) or set to null (`nulls`).
json Without(json body, std::initializer_list<const char*> drop, std::initializer_list<const char*> nulls = {}) {
    for (const char* key : drop) body.erase(key);
    for (const char* key : nulls) body[key] = nullptr;
    return body;
}

// A full body with some keys set to other values.
json With(json body, const json& changes) {
    body.update(changes);
    return body;
}

// The body is copied into the closure and the converted result is thrown away; only whether and
// how the call throws matters.
template <class Dto>
std::function<void()> Reading(json body) {
    return [body] { Read<Dto>(body); };
}

// Each kind of required member has its own message: numbers, strings, booleans, and then enums.
// kNested differs from kNullEnum only by the missing final period.
constexpr const char* kNumber = "Can't get value from nullptr pointer";
constexpr const char* kText = "Can't get value from null-pointer to DTO String.";
constexpr const char* kFlag = "Can't get value from null-pointer to DTO Boolean.";
constexpr const char* kNullEnum = "DTO shouldn't be null.";
constexpr const char* kNested = "DTO shouldn't be null";

class JobSessionRequired : public ::testing::TestWithParam<SRequiredCase> {};

// Both the text and the first failure are fixed by one comparison, since conversion stops at the
// first bad member.
TEST_P(JobSessionRequired, FirstFailingMemberWins) { EXPECT_EQ(Failure(GetParam().convert), GetParam().failure); }

// Sets one key inside operationInfo and leaves the rest of the full details intact.
json DetailsWith(const char* part, json value) {
    json body = FullDetails();
    body["operationInfo"][part] = std::move(value);
    return body;
}

// The "Before" rows break two members and expect the earlier one's message, which fixes the check
// order. For a session that order is usn, jobName, jobState, the three times, type, then
// percentCompleted; for example, dropping creationTimeUtc and nulling jobState gives the enum
// message. `_number` passes the wire but fails conversion with its number in brackets: state 10,
// type 9, severity 4. repoSizeInfo may be missing, but once present its totalSpace is required.
INSTANTIATE_TEST_SUITE_P(
    Members, JobSessionRequired,
    ::testing::Values(
        SRequiredCase{"SessionComplete", Reading<dto::CJobSessionDto>(FullSession()), ""},
        SRequiredCase{"SessionIdentifiersOptional",
                      Reading<dto::CJobSessionDto>(Without(FullSession(), {"id", "jobId", "pointId"})), ""},
        SRequiredCase{"SessionUsn", Reading<dto::CJobSessionDto>(Without(FullSession(), {"usn"})), kNumber},
        SRequiredCase{"SessionUsnBeforeJobName",
                      Reading<dto::CJobSessionDto>(Without(FullSession(), {"usn", "jobName"})), kNumber},
        SRequiredCase{"SessionJobName", Reading<dto::CJobSessionDto>(Without(FullSession(), {"jobName"})), kText},
        SRequiredCase{"SessionJobNameBeforeState",
                      Reading<dto::CJobSessionDto>(Without(FullSession(), {"jobName"}, {"jobState"})), kText},
        SRequiredCase{"SessionState", Reading<dto::CJobSessionDto>(Without(FullSession(), {}, {"jobState"})),
                      kNullEnum},
        SRequiredCase{"SessionStateBeforeTimes",
                      Reading<dto::CJobSessionDto>(Without(FullSession(), {"creationTimeUtc"}, {"jobState"})),
                      kNullEnum},
        SRequiredCase{"SessionStateNumberMember",
                      Reading<dto::CJobSessionDto>(With(FullSession(), {{"jobState", "_number"}})),
                      "Unsupported job session state type: [10]."},
        SRequiredCase{"SessionCreationTime", Reading<dto::CJobSessionDto>(Without(FullSession(), {"creationTimeUtc"})),
                      kNumber},
        SRequiredCase{"SessionStartTime", Reading<dto::CJobSessionDto>(Without(FullSession(), {"startTimeUtc"})),
                      kNumber},
        SRequiredCase{"SessionEndTime", Reading<dto::CJobSessionDto>(Without(FullSession(), {"endTimeUtc"})), kNumber},
        SRequiredCase{"SessionEndTimeBeforeType",
                      Reading<dto::CJobSessionDto>(Without(FullSession(), {"endTimeUtc", "type"})), kNumber},
        SRequiredCase{"SessionType", Reading<dto::CJobSessionDto>(Without(FullSession(), {"type"})), kNullEnum},
        SRequiredCase{"SessionTypeNumberMember",
                      Reading<dto::CJobSessionDto>(With(FullSession(), {{"type", "_number"}})),
                      "Unsupported job session type: [9]."},
        SRequiredCase{"SessionTypeBeforePercent",
                      Reading<dto::CJobSessionDto>(Without(FullSession(), {"type", "percentCompleted"})), kNullEnum},
        SRequiredCase{"SessionPercent", Reading<dto::CJobSessionDto>(Without(FullSession(), {"percentCompleted"})),
                      kNumber},
        SRequiredCase{"LogSeverity", Reading<dto::CJobSessionLogMsgDto>(Without(FullLogLine(), {"severity"})),
                      kNullEnum},
        SRequiredCase{"LogSeverityNumberMember",
                      Reading<dto::CJobSessionLogMsgDto>(With(FullLogLine(), {{"severity", "_number"}})),
                      "Unsupported log detail type: [4]."},
        SRequiredCase{"LogUpdateUsn", Reading<dto::CJobSessionLogMsgDto>(Without(FullLogLine(), {"updateUsn"})),
                      kNumber},
        SRequiredCase{"LogTimestamps",
                      Reading<dto::CJobSessionLogMsgDto>(Without(FullLogLine(), {"lastTimestampUtc"}, {"text"})),
                      kNumber},
        SRequiredCase{"LogCookieOptional", Reading<dto::CJobSessionLogMsgDto>(Without(FullLogLine(), {"cookie"})), ""},
        SRequiredCase{"LogText", Reading<dto::CJobSessionLogMsgDto>(Without(FullLogLine(), {"text"})), kText},
        SRequiredCase{"ProgressLoad",
                      Reading<dto::CJobSessionProgressDetailsDto>(Without(FullProgress(), {"targetLoad"})), kNumber},
        SRequiredCase{"ProgressSizes",
                      Reading<dto::CJobSessionProgressDetailsDto>(Without(FullProgress(), {"processingRateByteInSec"})),
                      kNumber},
        SRequiredCase{"DetailsComplete", Reading<dto::CJobSessionDetailsDto>(FullDetails()), ""},
        SRequiredCase{"DetailsAlgorithm", Reading<dto::CJobSessionDetailsDto>(Without(FullDetails(), {"algorithm"})),
                      kNullEnum},
        SRequiredCase{"DetailsAlgorithmBeforeOperationInfo",
                      Reading<dto::CJobSessionDetailsDto>(Without(FullDetails(), {"algorithm", "operationInfo"})),
                      kNullEnum},
        SRequiredCase{"DetailsOperationInfo",
                      Reading<dto::CJobSessionDetailsDto>(Without(FullDetails(), {"operationInfo"})), kNested},
        SRequiredCase{"DetailsRetriesInfo",
                      Reading<dto::CJobSessionDetailsDto>(Without(FullDetails(), {}, {"retriesInfo"})), kNested},
        SRequiredCase{"DetailsRepoName", Reading<dto::CJobSessionDetailsDto>(DetailsWith("repoName", nullptr)), kText},
        SRequiredCase{"DetailsRepoType", Reading<dto::CJobSessionDetailsDto>(DetailsWith("repoType", nullptr)),
                      kNullEnum},
        SRequiredCase{"DetailsRepoSizeFigure",
                      Reading<dto::CJobSessionDetailsDto>(DetailsWith("repoSizeInfo", {{"totalSpace", nullptr}})),
                      kNumber},
        SRequiredCase{"DetailsStorageMode",
                      Reading<dto::CJobSessionDetailsDto>(DetailsWith("objectStorageOperationMode", nullptr)),
                      kNullEnum},
        SRequiredCase{"DetailsIsLastAttempt",
                      Reading<dto::CJobSessionDetailsDto>(
                          With(FullDetails(), {{"retriesInfo", {{"totalAttempts", 1}, {"currentAttempt", 1}}}})),
                      kFlag},
        SRequiredCase{"DetailsAttempts",
                      Reading<dto::CJobSessionDetailsDto>(
                          With(FullDetails(), {{"retriesInfo", {{"isLastAttempt", true}, {"currentAttempt", 1}}}})),
                      kNumber},
        SRequiredCase{"MountPoint",
                      Reading<dto::CJobSessionMountDetailsDto>(Without(FullMountDetails(), {"mountPoint"})), kText},
        SRequiredCase{"MountOperationInfo",
                      Reading<dto::CJobSessionMountDetailsDto>(Without(FullMountDetails(), {"operationInfo"})),
                      kNested},
        SRequiredCase{"QueueEntryNull", [] { Conv::FromDto(dto::Object<dto::CJobSessionInQueueInfoDto>()); }, kNested}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- writing ----------------------------------------------------------------------------------

TEST(JobSessionConv, WrittenFormsKeepKeyOrderAndEveryField) {
    // Read and then written back, each record must give its source body again. The four dump
    // comparisons check exact text, so key order and number forms must match the builders.
    const auto session = Read<dto::CJobSessionDto>(FullSession());
    EXPECT_EQ(json::parse(dto::Serialize(Conv::ToDto(session))), FullSession());
    const auto details = Read<dto::CJobSessionDetailsDto>(FullDetails());
    EXPECT_EQ(dto::Serialize(Conv::ToDto(details)), FullDetails().dump());
    const auto mount = Read<dto::CJobSessionMountDetailsDto>(FullMountDetails());
    EXPECT_EQ(dto::Serialize(Conv::ToDto(mount)), FullMountDetails().dump());
    const auto line = Read<dto::CJobSessionLogMsgDto>(FullLogLine());
    EXPECT_EQ(dto::Serialize(Conv::ToDto(line)), FullLogLine().dump());
    const auto progress = Read<dto::CJobSessionProgressDetailsDto>(FullProgress());
    EXPECT_EQ(dto::Serialize(Conv::ToDto(progress)), FullProgress().dump());

    // A missing size block is written as an explicit null, not left out.
    details->operationInfo.repoSizeInfo.reset();
    EXPECT_TRUE(json::parse(dto::Serialize(Conv::ToDto(details)))["operationInfo"]["repoSizeInfo"].is_null());

    // Session and details pointers that are empty convert to null, while an empty log line still
    // writes as the JSON literal null.
    EXPECT_EQ(Conv::ToDto(std::shared_ptr<SJobSessionData>()), nullptr);
    EXPECT_EQ(Conv::ToDto(std::shared_ptr<SJobSessionDetailsData>()), nullptr);
    EXPECT_EQ(dto::Serialize(Conv::ToDto(std::shared_ptr<SJobSessionLogMsgData>())), "null");

    // The record defaults write as such; a type outside the enum is refused.
    auto fresh = std::make_shared<SJobSessionData>();
    const json written = json::parse(dto::Serialize(Conv::ToDto(fresh)));
    EXPECT_EQ(written["jobState"], "Pending");
    EXPECT_EQ(written["retriedSessionId"]["uuidStr"], "{00000000-0000-0000-0000-000000000000}");
    // 9 is JobSessionType's count value, so writing refuses it with the same message that reading
    // gives for "_number".
    fresh->type = static_cast<EJobSessionType>(9);
    EXPECT_EQ(Failure([&] { Conv::ToDto(fresh); }), "Unsupported job session type: [9].");
}

// A default stop body writes force false and an empty reason. The converter writes both as given
// and escapes quotes in the reason.
TEST(JobSessionConv, StopBody) {
    EXPECT_EQ(dto::Serialize(std::make_shared<dto::CJobSessionStopDto>()), R"({"force":false,"reason":""})");
    EXPECT_EQ(dto::Serialize(Conv::ToStopDto(true, "")), R"({"force":true,"reason":""})");
    EXPECT_EQ(dto::Serialize(Conv::ToStopDto(false, "user \"asked\"")), R"({"force":false,"reason":"user \"asked\""})");
    // A reason holding a NUL byte is refused with invalid_argument rather than written.
    EXPECT_THROW(Conv::ToStopDto(true, std::string("a\0b", 3)), std::invalid_argument);
    // Absent keys keep the declared defaults.
    const auto read = dto::Deserialize<dto::Object<dto::CJobSessionStopDto>>("{}");
    EXPECT_EQ(read->force, false);
    EXPECT_EQ(read->reason, "");
}

}  // namespace
}  // namespace job_session_conversion_test
}  // namespace agentclientlib::internal
