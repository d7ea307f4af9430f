// The backup job scope against the fake backup agent: per operation the exact request
// (method, target, body bytes) and the reading of its answer, what 404, other statuses
// and unreadable answers do; then the operations with bodies or answers of their own
// kind (plain text, HEAD, 406) and the requests that must never be sent.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/BackupJobSamples.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace backup_job_scope_test {
namespace {

namespace samples = agentclientlib::testing;
using Scope = CRestBackupJobScope;
using samples::DefaultCalendarJson;
using samples::ErrorOf;
using samples::EStatusRule;

// The path carries the id without braces, while ToStr renders it with braces, as the expected
// texts of the find rows show.
const CUuid kJob(samples::kJobId);
const std::string kJobPath = std::string("/backup-job/") + samples::kJobIdNoBraces;
// The error body the scope reads on failure, with type, message and stackTrace keys; it is reused
// for the 404 answers below.
const std::string kNotFound = R"({"type":"NotFound","message":"No such job","stackTrace":""})";

// ---- results in words -----------------------------------------------------------------

std::string Render(const std::shared_ptr<SBackupJobShortInfo>& info) {
    // Renders results as comparable text, with enums as their integer values. For example, mode
    // "FileLevel" in kShortInfo shows as 1, giving "Daily <id> 1".
    return info ? info->name + " " + info->id.ToStr() + " " + std::to_string(static_cast<int>(info->mode)) : "empty";
}

// An absent sessionId renders as "no session". The result prints as its number: JobJustHasStarted
// gives 2 and JobQueueIsFull gives 4 in the rows below.
std::string Render(const std::shared_ptr<SBackupJobStartResult>& result) {
    return (result->sessionId ? result->sessionId->ToStr() : "no session") + " " +
           std::to_string(static_cast<int>(result->result));
}

// Prints both calendar types as numbers. The Weekly calendar plus the default active full calendar
// in kScheduleJson render as "schedule on 0 4".
std::string Render(const std::shared_ptr<SScheduleInfo>& schedule) {
    return std::string("schedule ") + (schedule->isEnabled ? "on " : "off ") +
           std::to_string(static_cast<int>(schedule->calendar.type)) + " " +
           std::to_string(static_cast<int>(schedule->activeFullSchedule.calendar.type));
}

// Only the GFS parts present are listed. An answer holding just gfsYearlyInfo with isEnabled false
// renders "gfs off yearly".
std::string Render(const std::shared_ptr<SGfsConfig>& gfs) {
    return std::string("gfs ") + (gfs->isEnabled ? "on" : "off") + (gfs->gfsWeeklyInfo ? " weekly" : "") +
           (gfs->gfsMonthlyInfo ? " monthly" : "") + (gfs->gfsYearlyInfo ? " yearly" : "");
}

// The type prints as its number; Light shows as 1 in the rows below.
std::string Render(const std::shared_ptr<SHealthCheckInfo>& healthCheck) {
    return "health check " + std::to_string(static_cast<int>(healthCheck->type));
}

// An empty pointer renders as "empty", so a Find that found nothing differs from one that returned
// an id.
std::string Render(const std::shared_ptr<CUuid>& id) { return id ? id->ToStr() : "empty"; }

// Checks warn first, then error, then info. In validate_gfs, an error element with an empty
// message reads back as "Server error", and a null element prints as "null" through the list
// overload.
std::string Render(const std::shared_ptr<SBackupJobValidationResult>& result) {
    if (!result) return "null";
    if (result->warn) return "warn " + *result->warn;
    if (result->error) return "error " + result->error->GetMessage();
    return result->info ? "info " + *result->info : "nothing";
}

template <class T>
std::string Render(const std::vector<std::shared_ptr<T>>& list) {
    std::string text = "[";
    // text.size() > 1 means something already follows the opening bracket. The separator therefore
    // goes before every element but the first.
    for (const auto& element : list) text += (text.size() > 1 ? ", " : "") + (element ? Render(element) : "null");
    return text + "]";
}

// ---- settings sent ----------------------------------------------------------------------

SScheduleInfo WeeklySchedule() {
    // Built to match kScheduleJson exactly. The untouched activeFullSchedule must write as
    // disabled with the default calendar for the PUT body to match.
    SScheduleInfo schedule;
    schedule.isEnabled = true;
    schedule.calendar.type = EScheduleType::Weekly;
    schedule.calendar.time = std::make_shared<SScheduleTimeInfo>(SScheduleTimeInfo{21, 0});
    schedule.calendar.days = {false, true, false, false, false, false, false};
    return schedule;
}

SGfsConfig WeeklyGfs() {
    SGfsConfig gfs;
    gfs.isEnabled = true;
    // The three values map to isEnabled, keepBackupsForNumberOfWeeks and dayOfWeek in kGfsJson.
    // The monthly and yearly parts stay empty and are written as null.
    gfs.gfsWeeklyInfo = std::make_shared<SGfsWeeklyInfo>(SGfsWeeklyInfo{true, 3, EDayOfWeek::Saturday});
    return gfs;
}

SHealthCheckInfo LightHealthCheck() {
    SHealthCheckInfo settings;
    settings.type = EHealthCheckType::Light;
    return settings;
}

// forceActiveFull is left empty, so the start body carries it as null between the other three
// options.
SBackupJobStartOptions StartOptions() {
    SBackupJobStartOptions options;
    options.retriesEnabled = std::make_shared<bool>(true);
    options.priority = std::make_shared<EJobStartPriorityMode>(EJobStartPriorityMode::High);
    options.snapshotRequired = std::make_shared<bool>(false);
    return options;
}

const std::string kCalendar = DefaultCalendarJson();
const std::string kWeeklyCalendar =
    R"({"time":{"hours":21,"minutes":0},"type":"Weekly","days":[false,true,false,false,false,false,false],)"
    R"("months":[false,false,false,false,false,false,false,false,false,false,false,false],"weekDayNumber":"Every","dayOfMonth":0})";
// The same JSON serves as the expected PUT body and as the answer, so the update row checks
// writing and reading with one text.
const std::string kScheduleJson = R"({"isEnabled":true,"calendar":)" + kWeeklyCalendar +
                                  R"(,"activeFullSchedule":{"isEnabled":false,"calendar":)" + kCalendar + "}}";
const std::string kGfsJson = R"({"isEnabled":true,"gfsWeeklyInfo":{"isEnabled":true,"keepBackupsForNumberOfWeeks":3,)"
                             R"("dayOfWeek":"Saturday"},"gfsMonthlyInfo":null,"gfsYearlyInfo":null})";
const std::string kHealthJson = R"({"type":"Light","calendar":)" + kCalendar + "}";
const std::string kShortInfo = std::string(R"({"id":{"uuidStr":")") + samples::kJobId +
                               R"("},"name":"Daily","mode":"FileLevel","creationTimeUtc":5})";
// User data is a plain text, not JSON. It holds quotes, braces, a newline, a tab, a percent sign,
// non-ASCII bytes and a trailing backslash. The GET answer is the JSON string kUserDataJson, which
// must read back to exactly these bytes.
const std::string kUserData = "{\"a\": \"b & c\"}\n\tline 2 \"quoted\" 100% \xc3\xbc \\";
const std::string kUserDataJson = R"("{\"a\": \"b & c\"}\n\tline 2 \"quoted\" 100% \u00fc \\")";
// A name that needs every kind of escape in a path.
const std::string kName = "Daily job/1 \xc3\xbc?&x=1";
// Each reserved character of kName is percent-encoded. '/' becomes %2F, so the name stays one path
// segment, and '?', '&' and '=' are encoded, so no query string appears.
const std::string kEncodedName = "/backup-job/Daily%20job%2F1%20%C3%BC%3F%26x%3D1";

// ---- the table --------------------------------------------------------------------------

const auto On = samples::CallsOn([](CRestClient& client) { return client.GetBackupJobScope(); });

// Each row gives a name, a call that renders its result, the method, the target, the body expected
// ("" for none), the answer to give, and the rendered result expected. Rows marked Finds or Gets
// also take a status rule; Gets rows add the message expected when the call fails.
std::vector<testing::SScopeOp> Operations() {
    const std::string start = kJobPath + "/start";
    const std::string userData = kJobPath + "/user-data";
    const std::string schedule = kJobPath + "/schedule";
    const std::string gfs = kJobPath + "/gfs-config";
    const std::string health = kJobPath + "/health-check-config";
    const std::string validateGfs = kJobPath + "/gfs-config-validate";
    // A start answer with a session id and a result name; the start row expects it rendered as the
    // session id followed by 2.
    const std::string started =
        std::string(R"({"sessionId":{"uuidStr":")") + samples::kSessionId + R"("},"result":"JobJustHasStarted"})";
    return {
        {"start", On([](Scope& s) { return Render(s.Start(kJob, StartOptions())); }), "POST", start,
         R"({"retriesEnabled":true,"priority":"High","forceActiveFull":null,"snapshotRequired":false})", started,
         std::string(samples::kSessionId) + " 2"},
        // Any outcome of a start is a result, not a failure.
        {"start_when_the_queue_is_full", On([](Scope& s) { return Render(s.Start(kJob, SBackupJobStartOptions())); }),
         "POST", start, R"({"retriesEnabled":null,"priority":null,"forceActiveFull":null,"snapshotRequired":null})",
         R"({"result":"JobQueueIsFull"})", "no session 4"},
        {"get_user_data", On([](Scope& s) { return s.GetUserData(kJob); }), "GET", userData, "", kUserDataJson,
         kUserData},
        {"find", On([](Scope& s) { return Render(s.Find(kJob)); }), "GET", kJobPath, "", kShortInfo,
         std::string("Daily ") + samples::kJobId + " 1", EStatusRule::Finds},
        {"get", On([](Scope& s) { return Render(s.Get(kJob)); }), "GET", kJobPath, "", kShortInfo,
         std::string("Daily ") + samples::kJobId + " 1", EStatusRule::Gets,
         std::string("Failed to get backup job short info by id #[") + samples::kJobId + "]"},
        {"find_all_by_time_reversed", On([](Scope& s) { return Render(s.FindAll(EFindAllSort::Time, true)); }), "GET",
         "/backup-jobs?sort=time&reverse=true", "", "[null," + kShortInfo + "]",
         std::string("[null, Daily ") + samples::kJobId + " 1]"},
        // What the system asks.
        {"find_all_unsorted", On([](Scope& s) { return Render(s.FindAll(EFindAllSort::No, false)); }), "GET",
         "/backup-jobs?sort=no&reverse=false", "", "[]", "[]"},
        {"find_all_by_name", On([](Scope& s) { return Render(s.FindAll(EFindAllSort::Name, false)); }), "GET",
         "/backup-jobs?sort=name&reverse=false", "", "[]", "[]"},
        {"find_id_by_name", On([](Scope& s) { return Render(s.FindIdByName(kName)); }), "GET", kEncodedName + "/id", "",
         std::string(R"({"uuidStr":")") + samples::kJobId + R"("})", samples::kJobId, EStatusRule::Finds},
        {"get_id_by_name", On([](Scope& s) { return s.GetIdByName(kName).ToStr(); }), "GET", kEncodedName + "/id", "",
         std::string(R"({"uuidStr":")") + samples::kJobIdNoBraces + R"("})", samples::kJobId, EStatusRule::Gets,
         "Failed to get backup job id by name [" + kName + "]"},
        {"get_schedule", On([](Scope& s) { return Render(s.GetJobSchedule(kJob)); }), "GET", schedule, "",
         kScheduleJson, "schedule on 0 4", EStatusRule::Gets,
         std::string("Failed to get backup job's schedule by id #[") + samples::kJobId + "]"},
        {"update_schedule", On([](Scope& s) { return Render(s.UpdateJobSchedule(kJob, WeeklySchedule())); }), "PUT",
         schedule, kScheduleJson, kScheduleJson, "schedule on 0 4"},
        {"get_gfs", On([](Scope& s) { return Render(s.GetGfsConfig(kJob)); }), "GET", gfs, "", kGfsJson,
         "gfs on weekly", EStatusRule::Gets, std::string("Failed to get gfs config by id #[") + samples::kJobId + "]"},
        {"update_gfs", On([](Scope& s) { return Render(s.UpdateGfsConfig(kJob, WeeklyGfs())); }), "PUT", gfs, kGfsJson,
         R"({"isEnabled":false,"gfsYearlyInfo":{"month":"May"}})", "gfs off yearly"},
        // Settings without GFS parts go out with every part null.
        {"update_gfs_without_parts", On([](Scope& s) { return Render(s.UpdateGfsConfig(kJob, SGfsConfig())); }), "PUT",
         gfs, R"({"isEnabled":false,"gfsWeeklyInfo":null,"gfsMonthlyInfo":null,"gfsYearlyInfo":null})", "{}",
         "gfs off"},
        {"validate_gfs", On([](Scope& s) { return Render(s.ValidateGfsConfig(kJob, WeeklyGfs())); }), "POST",
         validateGfs, kGfsJson, R"([{"warn":"few weeks"},null,{"info":"ok"},{"error":{"message":""}}])",
         "[warn few weeks, null, info ok, error Server error]"},
        {"get_health_check", On([](Scope& s) { return Render(s.GetHealthCheckConfig(kJob)); }), "GET", health, "",
         kHealthJson, "health check 1", EStatusRule::Gets,
         std::string("Failed to get health-check config by id #[") + samples::kJobId + "]"},
        {"update_health_check",
         On([](Scope& s) { return Render(s.UpdateHealthCheckConfig(kJob, LightHealthCheck())); }), "PUT", health,
         kHealthJson, kHealthJson, "health check 1"},
    };
}

// The fixture for the operation table; the macro below turns Operations() into its test cases.
class BackupJobScopeTest : public testing::CScopeOpTest {};

AGENTCLIENTLIB_SCOPE_OP_TESTS(BackupJobScopeTest, Operations())

// ---- operations with bodies and answers of their own kind ----------------------------

using BackupJobScopeSpecialTest = samples::CScopeTest;

// Delete and SetUserData send plain text without a Content-Type.
TEST_F(BackupJobScopeSpecialTest, PlainTextBodies) {
    // These calls return nothing, so only the request is checked. Each body goes out as raw text:
    // the flag as "true"/"false", and the user data unchanged, including when it is empty.
    auto scope = Client().GetBackupJobScope();
    const struct {
        std::function<void()> call;
        std::string method;
        std::string target;
        std::string body;
    } rows[] = {
        {[&] { scope->Delete(kJob, true); }, "DELETE", kJobPath, "true"},
        {[&] { scope->Delete(kJob, false); }, "DELETE", kJobPath, "false"},
        {[&] { scope->SetUserData(kJob, kUserData); }, "PUT", kJobPath + "/user-data", kUserData},
        {[&] { scope->SetUserData(kJob, ""); }, "PUT", kJobPath + "/user-data", ""},
    };
    for (const auto& row : rows) {
        // Clears what the previous row recorded, so OnlyRequest sees only this row's request.
        Forget();
        // The answer body is never read by these void calls; any 200 will do.
        AnswerText(row.method, row.target, 200, "not read");
        row.call();
        const auto request = OnlyRequest();
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.target, row.target);
        EXPECT_EQ(request.Header("Authorization"), "Bearer " + Token());
        EXPECT_EQ(request.body, row.body);
        // No Content-Type header is expected; if one is sent, its value is printed with the
        // failure.
        EXPECT_FALSE(request.HasHeader("Content-Type")) << request.Header("Content-Type");

        // The 404 answer replaces the 200 on the same path. The same call must now throw instead
        // of returning.
        Answer(row.method, row.target, 404, nlohmann::json::parse(kNotFound));
        EXPECT_THROW(row.call(), exc::CRestServerError);
    }
}

TEST_F(BackupJobScopeSpecialTest, ValidateName) {
    auto scope = Client().GetBackupJobScope();
    const std::string path = kEncodedName + "/validate";
    // Starts with a non-empty message to prove that a successful validation clears it.
    std::string message = "left over";
    AnswerText("GET", path, 200, "not read");
    EXPECT_TRUE(scope->ValidateName(kName, message));
    EXPECT_EQ(message, "");
    ExpectOnlyRequest("GET", path);

    // On 406 the body is a JSON string holding the reason. The call returns false and puts the
    // unquoted reason in message.
    AnswerText("GET", path, 406, R"("A job named \"Daily\" exists")");
    EXPECT_FALSE(scope->ValidateName(kName, message));
    EXPECT_EQ(message, "A job named \"Daily\" exists");

    // The message is cleared before anything else.
    AnswerText("GET", path, 406, "null");
    // A 406 whose body is null cannot be read as a reason and fails to parse. The following check
    // shows message was emptied before the failure.
    EXPECT_THROW(scope->ValidateName(kName, message), internal::dto::ParsingError);
    EXPECT_EQ(message, "");
    // A 406 body that is not JSON also fails to parse rather than being taken as the reason text.
    AnswerText("GET", path, 406, "bare reason");
    EXPECT_THROW(scope->ValidateName(kName, message), internal::dto::ParsingError);

    // Statuses other than 200 and 406 throw, carrying the status and the message from the error
    // body.
    Answer("GET", path, 400, {{"type", "BadName"}, {"message", "Bad"}, {"stackTrace", ""}});
    try {
        scope->ValidateName(kName, message);
        ADD_FAILURE() << "400 accepted";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.code().value(), 400);
        EXPECT_EQ(e.GetMessage(), "Bad");
    }
}

// HEAD answers carry no body, so the flag cannot be read: the call fails cleanly, and the
// connection it used serves the next call.
TEST_F(BackupJobScopeSpecialTest, HasJobsFailsCleanlyAndTheConnectionStaysUsable) {
    auto scope = Client().GetBackupJobScope();
    // The answer supplies a JSON value, yet the call throws a ParsingError, so no flag reaches the
    // caller.
    Answer("HEAD", "/backup-jobs", 200, {{"value", true}});
    EXPECT_THROW(scope->HasJobs(), internal::dto::ParsingError);
    Answer("HEAD", "/backup-jobs", 404, nlohmann::json::parse(kNotFound));
    try {
        scope->HasJobs();
        ADD_FAILURE() << "404 accepted";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.code().value(), 404);
        // With no body to read on a HEAD answer, the 404's message is "Client error" rather than
        // the body's "No such job".
        EXPECT_EQ(e.GetMessage(), "Client error");
    }
    AnswerText("GET", kJobPath, 200, kShortInfo);
    EXPECT_EQ(Render(scope->Find(kJob)), std::string("Daily ") + samples::kJobId + " 1");
    // Three requests are expected: the two HEAD calls and the GET from Find. Only the first is
    // checked, for its method, target and absence of a body.
    const auto requests = Sent();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[0].target, "/backup-jobs");
    EXPECT_FALSE(requests[0].hasBody);
}

TEST_F(BackupJobScopeSpecialTest, AnswerWithAnIdentifierThatIsNone) {
    // "nope" is no UUID. The failure reports only the length of the text, "a text of 4 bytes", not
    // its content.
    AnswerText("GET", "/backup-job/x/id", 200, R"({"uuidStr":"nope"})");
    EXPECT_EQ(samples::MessageOf([&] { Client().GetBackupJobScope()->FindIdByName("x"); }),
              "Failed to convert [a text of 4 bytes] to UUID.");
}

// Arguments the conversion refuses fail before anything is sent.
TEST_F(BackupJobScopeSpecialTest, RefusedArgumentsSendNothing) {
    auto scope = Client().GetBackupJobScope();
    SBackupJobStartOptions badPriority;
    // 2 is not a start priority the conversion accepts, so building the start body fails.
    badPriority.priority = std::make_shared<EJobStartPriorityMode>(static_cast<EJobStartPriorityMode>(2));
    SGfsConfig unfilled;
    // A default weekly GFS part carries a day of week that the conversion refuses, reported as 7,
    // for both update and validate.
    unfilled.gfsWeeklyInfo = std::make_shared<SGfsWeeklyInfo>();
    SScheduleInfo sixDays;
    // The default calendar has seven day flags, so popping one leaves six and trips the size
    // check.
    sixDays.calendar.days.pop_back();
    const struct {
        std::function<void()> call;
        std::string message;
    } rows[] = {
        {[&] { scope->Start(kJob, badPriority); }, "Unsupported Backup job start priority: [2]."},
        {[&] { scope->FindAll(static_cast<EFindAllSort>(3), false); }, "Unsupported sorting type: [3]."},
        {[&] { scope->UpdateGfsConfig(kJob, unfilled); }, "Unsupported day of week: [7]."},
        {[&] { scope->ValidateGfsConfig(kJob, unfilled); }, "Unsupported day of week: [7]."},
        {[&] { scope->UpdateJobSchedule(kJob, sixDays); }, "Input vector size [6] != required size [7]."},
        {[&] { scope->SetUserData(kJob, std::string("a\0b", 3)); },
         "A text sent to the backup agent must not contain a NUL character."},
        {[&] { scope->FindIdByName(std::string("a\0b", 3)); },
         "A text sent to the backup agent must not contain a NUL character."},
    };
    // Each call must fail with exactly this message while the body or path is being built.
    for (const auto& row : rows) EXPECT_EQ(samples::MessageOf(row.call), row.message);
    // No request reaches the server for any of the refused arguments.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BackupJobScopeSpecialTest, SubScopesAreBuiltOnceAndHandedOutAgain) {
    auto scope = Client().GetBackupJobScope();
    ASSERT_TRUE(scope);
    // The client returns the same backup job scope object each time, and each sub-scope getter
    // below returns the same object on every call.
    EXPECT_EQ(scope, Client().GetBackupJobScope());
    ASSERT_TRUE(scope->GetFileLevelScope());
    EXPECT_EQ(scope->GetFileLevelScope(), scope->GetFileLevelScope());
    ASSERT_TRUE(scope->GetVolumeLevelScope());
    EXPECT_EQ(scope->GetVolumeLevelScope(), scope->GetVolumeLevelScope());
    ASSERT_TRUE(scope->GetScheduleHelperScope());
    EXPECT_EQ(scope->GetScheduleHelperScope(), scope->GetScheduleHelperScope());
    // The file-level sub-scope shares its parent's client data rather than holding its own.
    EXPECT_EQ(scope->GetFileLevelScope()->GetClientData(), scope->GetClientData());
}

}  // namespace
}  // namespace backup_job_scope_test
}  // namespace agentclientlib
