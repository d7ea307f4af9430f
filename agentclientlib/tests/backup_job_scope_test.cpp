// The backup job scope against the fake backup agent: one row per operation and answer,
// with the exact request (method, target, body bytes, content type) and the result or
// the exact error.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/DtoMapping.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "support/BackupJobSamples.h"
#include "support/ScopeTest.h"

#include <nlohmann/json.hpp>

namespace agentclientlib {
namespace {

namespace samples = agentclientlib::testing;
using samples::DefaultCalendarJson;

const CUuid kJob(samples::kJobId);
const std::string kJobPath = std::string("/backup-job/") + samples::kJobIdNoBraces;
const std::string kNotFound = R"({"type":"NotFound","message":"No such job","stackTrace":""})";

// What a call came to: its result in words, or the kind and text of its failure.
std::string Outcome(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const exc::CRestServerError& e) {
        return "server error " + std::to_string(e.code().value()) + ": " + e.GetMessage();
    } catch (const internal::dto::ParsingError&) {
        return "parsing error";
    } catch (const exc::CRestApiException& e) {
        return "error: " + e.GetMessage();
    } catch (const std::invalid_argument& e) {
        return std::string("refused: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
    }
}

std::string Describe(const std::shared_ptr<SBackupJobShortInfo>& info) {
    return info ? info->name + " " + info->id.ToStr() : "none";
}

std::string Describe(const std::shared_ptr<SBackupJobStartResult>& result) {
    return (result->sessionId ? result->sessionId->ToStr() : "no session") + " " +
           std::to_string(static_cast<int>(result->result));
}

std::string Describe(const std::shared_ptr<SScheduleInfo>& schedule) {
    return std::string("schedule ") + (schedule->isEnabled ? "on " : "off ") +
           std::to_string(static_cast<int>(schedule->calendar.type));
}

std::string Describe(const std::shared_ptr<SGfsConfig>& gfs) {
    return std::string("gfs ") + (gfs->isEnabled ? "on" : "off") + (gfs->gfsWeeklyInfo ? " weekly" : "") +
           (gfs->gfsYearlyInfo ? " yearly" : "");
}

std::string Describe(const std::shared_ptr<SHealthCheckInfo>& healthCheck) {
    return "health check " + std::to_string(static_cast<int>(healthCheck->type));
}

template <class T>
std::string Describe(const std::vector<std::shared_ptr<T>>& list) {
    std::string text = "[";
    for (const auto& element : list) {
        if (text.size() > 1) text += ", ";
        if constexpr (std::is_same_v<T, SBackupJobValidationResult>) {
            text += element ? (element->warn ? "warn " + *element->warn : std::string("message")) : "null";
        } else {
            text += element ? element->name : "null";
        }
    }
    return text + "]";
}

struct SAnswer {
    std::string method;
    std::string path;
    int status;
    std::string body;
};

struct SScopeRow {
    const char* name;
    std::function<std::string(CRestBackupJobScope&)> call;
    std::optional<SAnswer> answer;  // none: nothing may be sent
    std::string method;
    std::string target;
    std::optional<std::string> body;  // exact bytes; none: no body
    std::string contentType;          // "" for none
    std::string outcome;
};

void PrintTo(const SScopeRow& row, std::ostream* os) { *os << row.name; }

SScheduleInfo WeeklySchedule() {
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
    gfs.gfsWeeklyInfo = std::make_shared<SGfsWeeklyInfo>(SGfsWeeklyInfo{true, 3, EDayOfWeek::Saturday});
    return gfs;
}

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
const std::string kScheduleJson = R"({"isEnabled":true,"calendar":)" + kWeeklyCalendar +
                                  R"(,"activeFullSchedule":{"isEnabled":false,"calendar":)" + kCalendar + "}}";
const std::string kGfsJson = R"({"isEnabled":true,"gfsWeeklyInfo":{"isEnabled":true,"keepBackupsForNumberOfWeeks":3,)"
                             R"("dayOfWeek":"Saturday"},"gfsMonthlyInfo":null,"gfsYearlyInfo":null})";
const std::string kHealthJson = R"({"type":"Light","calendar":)" + kCalendar + "}";
const std::string kShortInfo = std::string(R"({"id":{"uuidStr":")") + samples::kJobId +
                               R"("},"name":"Daily","mode":"FileLevel","creationTimeUtc":5})";
const std::string kUserData = "{\"a\": \"b & c\"}\n\tline 2 \"quoted\" 100% \xc3\xbc \\";

std::vector<SScopeRow> Rows() {
    const std::string json = "application/json";
    const std::string start = kJobPath + "/start";
    const std::string userData = kJobPath + "/user-data";
    const std::string schedule = kJobPath + "/schedule";
    const std::string gfs = kJobPath + "/gfs-config";
    const std::string health = kJobPath + "/health-check-config";
    const std::string encodedName = "/backup-job/Daily%20job%2F1%20%C3%BC%3F%26x%3D1";
    const std::string name = "Daily job/1 \xc3\xbc?&x=1";
    return {
        {"start_started", [](auto& s) { return Describe(s.Start(kJob, StartOptions())); },
         SAnswer{"POST", start, 200, std::string(R"({"sessionId":{"uuidStr":")") + samples::kSessionId + R"("},"result":"JobJustHasStarted"})"},
         "POST", start, R"({"retriesEnabled":true,"priority":"High","forceActiveFull":null,"snapshotRequired":false})", json,
         std::string(samples::kSessionId) + " 2"},
        {"start_queue_full_is_a_result", [](auto& s) { return Describe(s.Start(kJob, SBackupJobStartOptions())); },
         SAnswer{"POST", start, 200, R"({"result":"JobQueueIsFull"})"}, "POST", start,
         R"({"retriesEnabled":null,"priority":null,"forceActiveFull":null,"snapshotRequired":null})", json, "no session 4"},
        {"start_unknown_job", [](auto& s) { return Describe(s.Start(kJob, SBackupJobStartOptions())); },
         SAnswer{"POST", start, 404, kNotFound}, "POST", start,
         R"({"retriesEnabled":null,"priority":null,"forceActiveFull":null,"snapshotRequired":null})", json,
         "server error 404: No such job"},
        {"start_with_bad_priority_sends_nothing",
         [](auto& s) {
             SBackupJobStartOptions options;
             options.priority = std::make_shared<EJobStartPriorityMode>(static_cast<EJobStartPriorityMode>(2));
             return Describe(s.Start(kJob, options));
         },
         std::nullopt, "", "", std::nullopt, "", "error: Unsupported Backup job start priority: [2]."},
        {"delete_sends_plain_true", [](auto& s) { s.Delete(kJob, true); return std::string("deleted"); },
         SAnswer{"DELETE", kJobPath, 200, "ignored"}, "DELETE", kJobPath, "true", "", "deleted"},
        {"delete_sends_plain_false", [](auto& s) { s.Delete(kJob, false); return std::string("deleted"); },
         SAnswer{"DELETE", kJobPath, 200, ""}, "DELETE", kJobPath, "false", "", "deleted"},
        {"delete_unknown_job", [](auto& s) { s.Delete(kJob, true); return std::string("deleted"); },
         SAnswer{"DELETE", kJobPath, 404, kNotFound}, "DELETE", kJobPath, "true", "", "server error 404: No such job"},
        {"set_user_data_sends_raw_bytes", [](auto& s) { s.SetUserData(kJob, kUserData); return std::string("set"); },
         SAnswer{"PUT", userData, 200, ""}, "PUT", userData, kUserData, "", "set"},
        {"set_empty_user_data", [](auto& s) { s.SetUserData(kJob, ""); return std::string("set"); },
         SAnswer{"PUT", userData, 200, ""}, "PUT", userData, "", "", "set"},
        {"set_user_data_with_nul_is_refused",
         [](auto& s) { s.SetUserData(kJob, std::string("a\0b", 3)); return std::string("set"); }, std::nullopt, "", "",
         std::nullopt, "", "refused: A text sent to the backup agent must not contain a NUL character."},
        {"get_user_data_reads_a_json_string", [](auto& s) { return s.GetUserData(kJob); },
         SAnswer{"GET", userData, 200, R"("{\"a\": \"b & c\"}\n\tline 2 \"quoted\" 100% \u00fc \\")"}, "GET", userData,
         std::nullopt, "", kUserData},
        {"get_user_data_bare_text", [](auto& s) { return s.GetUserData(kJob); }, SAnswer{"GET", userData, 200, "plain"},
         "GET", userData, std::nullopt, "", "parsing error"},
        {"get_user_data_null", [](auto& s) { return s.GetUserData(kJob); }, SAnswer{"GET", userData, 200, "null"}, "GET",
         userData, std::nullopt, "", "parsing error"},
        {"get_user_data_unknown_job", [](auto& s) { return s.GetUserData(kJob); }, SAnswer{"GET", userData, 404, kNotFound},
         "GET", userData, std::nullopt, "", "server error 404: No such job"},
        {"find", [](auto& s) { return Describe(s.Find(kJob)); }, SAnswer{"GET", kJobPath, 200, kShortInfo}, "GET",
         kJobPath, std::nullopt, "", std::string("Daily ") + samples::kJobId},
        {"find_unknown_job", [](auto& s) { return Describe(s.Find(kJob)); }, SAnswer{"GET", kJobPath, 404, kNotFound},
         "GET", kJobPath, std::nullopt, "", "none"},
        {"find_null_answer", [](auto& s) { return Describe(s.Find(kJob)); }, SAnswer{"GET", kJobPath, 200, "null"}, "GET",
         kJobPath, std::nullopt, "", "parsing error"},
        {"find_server_failure", [](auto& s) { return Describe(s.Find(kJob)); },
         SAnswer{"GET", kJobPath, 500, R"({"type":"Internal","message":"","stackTrace":""})"}, "GET", kJobPath,
         std::nullopt, "", "server error 500: Server error"},
        {"get", [](auto& s) { return Describe(s.Get(kJob)); }, SAnswer{"GET", kJobPath, 200, kShortInfo}, "GET", kJobPath,
         std::nullopt, "", std::string("Daily ") + samples::kJobId},
        {"get_unknown_job", [](auto& s) { return Describe(s.Get(kJob)); }, SAnswer{"GET", kJobPath, 404, kNotFound}, "GET",
         kJobPath, std::nullopt, "",
         std::string("failed: Failed to get backup job short info by id #[") + samples::kJobId + "]"},
        {"find_all_by_time_reversed", [](auto& s) { return Describe(s.FindAll(EFindAllSort::Time, true)); },
         SAnswer{"GET", "/backup-jobs", 200, "[null," + kShortInfo + "]"}, "GET", "/backup-jobs?sort=time&reverse=true",
         std::nullopt, "", "[null, Daily]"},
        {"find_all_as_the_system_asks", [](auto& s) { return Describe(s.FindAll(EFindAllSort::No, false)); },
         SAnswer{"GET", "/backup-jobs", 200, "[]"}, "GET", "/backup-jobs?sort=no&reverse=false", std::nullopt, "", "[]"},
        {"find_all_by_name", [](auto& s) { return Describe(s.FindAll(EFindAllSort::Name, false)); },
         SAnswer{"GET", "/backup-jobs", 404, kNotFound}, "GET", "/backup-jobs?sort=name&reverse=false", std::nullopt, "",
         "server error 404: No such job"},
        {"find_all_with_bad_sort_sends_nothing",
         [](auto& s) { return Describe(s.FindAll(static_cast<EFindAllSort>(3), false)); }, std::nullopt, "", "",
         std::nullopt, "", "error: Unsupported sorting type: [3]."},
        {"find_id_by_name_encodes_the_name", [name](auto& s) { return s.FindIdByName(name)->ToStr(); },
         SAnswer{"GET", encodedName + "/id", 200, std::string(R"({"uuidStr":")") + samples::kJobId + R"("})"}, "GET",
         encodedName + "/id", std::nullopt, "", samples::kJobId},
        {"find_id_by_unknown_name", [name](auto& s) { return s.FindIdByName(name) ? "found" : "none"; },
         SAnswer{"GET", encodedName + "/id", 404, kNotFound}, "GET", encodedName + "/id", std::nullopt, "", "none"},
        {"get_id_by_unknown_name_quotes_it_unencoded", [name](auto& s) { return s.GetIdByName(name).ToStr(); },
         SAnswer{"GET", encodedName + "/id", 404, kNotFound}, "GET", encodedName + "/id", std::nullopt, "",
         "failed: Failed to get backup job id by name [" + name + "]"},
        {"find_id_by_name_answer_without_identifier", [](auto& s) { return s.FindIdByName("x")->ToStr(); },
         SAnswer{"GET", "/backup-job/x/id", 200, R"({"uuidStr":"nope"})"}, "GET", "/backup-job/x/id", std::nullopt, "",
         "error: Failed to convert [nope] to UUID."},
        {"validate_name_accepted",
         [](auto& s) {
             std::string message = "left over";
             const bool valid = s.ValidateName("Daily", message);
             return std::string(valid ? "valid" : "invalid") + " [" + message + "]";
         },
         SAnswer{"GET", "/backup-job/Daily/validate", 200, "ignored"}, "GET", "/backup-job/Daily/validate", std::nullopt,
         "", "valid []"},
        {"validate_name_refused",
         [](auto& s) {
             std::string message;
             const bool valid = s.ValidateName("Daily", message);
             return std::string(valid ? "valid" : "invalid") + " [" + message + "]";
         },
         SAnswer{"GET", "/backup-job/Daily/validate", 406, R"("A job named \"Daily\" exists")"}, "GET",
         "/backup-job/Daily/validate", std::nullopt, "", "invalid [A job named \"Daily\" exists]"},
        {"validate_name_refused_without_reason",
         [](auto& s) {
             std::string message = "left over";
             const auto outcome = Outcome([&] { return std::to_string(s.ValidateName("Daily", message)); });
             return outcome + " [" + message + "]";
         },
         SAnswer{"GET", "/backup-job/Daily/validate", 406, "null"}, "GET", "/backup-job/Daily/validate", std::nullopt, "",
         "parsing error []"},
        {"validate_name_server_failure",
         [](auto& s) {
             std::string message;
             return std::to_string(s.ValidateName("Daily", message));
         },
         SAnswer{"GET", "/backup-job/Daily/validate", 400, R"({"type":"BadName","message":"Bad","stackTrace":""})"},
         "GET", "/backup-job/Daily/validate", std::nullopt, "", "server error 400: Bad"},
        {"get_schedule", [](auto& s) { return Describe(s.GetJobSchedule(kJob)); },
         SAnswer{"GET", schedule, 200, kScheduleJson}, "GET", schedule, std::nullopt, "", "schedule on 0"},
        {"get_schedule_of_unknown_job", [](auto& s) { return Describe(s.GetJobSchedule(kJob)); },
         SAnswer{"GET", schedule, 404, kNotFound}, "GET", schedule, std::nullopt, "",
         std::string("failed: Failed to get backup job's schedule by id #[") + samples::kJobId + "]"},
        {"update_schedule", [](auto& s) { return Describe(s.UpdateJobSchedule(kJob, WeeklySchedule())); },
         SAnswer{"PUT", schedule, 200, kScheduleJson}, "PUT", schedule, kScheduleJson, json, "schedule on 0"},
        {"update_schedule_of_unknown_job", [](auto& s) { return Describe(s.UpdateJobSchedule(kJob, WeeklySchedule())); },
         SAnswer{"PUT", schedule, 404, kNotFound}, "PUT", schedule, kScheduleJson, json, "server error 404: No such job"},
        {"get_gfs", [](auto& s) { return Describe(s.GetGfsConfig(kJob)); }, SAnswer{"GET", gfs, 200, kGfsJson}, "GET", gfs,
         std::nullopt, "", "gfs on weekly"},
        {"get_gfs_of_unknown_job", [](auto& s) { return Describe(s.GetGfsConfig(kJob)); },
         SAnswer{"GET", gfs, 404, kNotFound}, "GET", gfs, std::nullopt, "",
         std::string("failed: Failed to get gfs config by id #[") + samples::kJobId + "]"},
        {"update_gfs", [](auto& s) { return Describe(s.UpdateGfsConfig(kJob, WeeklyGfs())); },
         SAnswer{"PUT", gfs, 200, R"({"isEnabled":false,"gfsYearlyInfo":{"month":"May"}})"}, "PUT", gfs, kGfsJson, json,
         "gfs off yearly"},
        {"update_gfs_without_parts", [](auto& s) { return Describe(s.UpdateGfsConfig(kJob, SGfsConfig())); },
         SAnswer{"PUT", gfs, 200, "{}"}, "PUT", gfs,
         R"({"isEnabled":false,"gfsWeeklyInfo":null,"gfsMonthlyInfo":null,"gfsYearlyInfo":null})", json, "gfs off"},
        {"update_gfs_with_unfilled_part_sends_nothing",
         [](auto& s) {
             SGfsConfig settings;
             settings.gfsWeeklyInfo = std::make_shared<SGfsWeeklyInfo>();
             return Describe(s.UpdateGfsConfig(kJob, settings));
         },
         std::nullopt, "", "", std::nullopt, "", "error: Unsupported day of week: [7]."},
        {"validate_gfs", [](auto& s) { return Describe(s.ValidateGfsConfig(kJob, WeeklyGfs())); },
         SAnswer{"POST", kJobPath + "/gfs-config-validate", 200, R"([{"warn":"few weeks"},null,{"info":"ok"}])"}, "POST",
         kJobPath + "/gfs-config-validate", kGfsJson, json, "[warn few weeks, null, message]"},
        {"validate_gfs_of_unknown_job", [](auto& s) { return Describe(s.ValidateGfsConfig(kJob, WeeklyGfs())); },
         SAnswer{"POST", kJobPath + "/gfs-config-validate", 404, kNotFound}, "POST", kJobPath + "/gfs-config-validate",
         kGfsJson, json, "server error 404: No such job"},
        {"get_health_check", [](auto& s) { return Describe(s.GetHealthCheckConfig(kJob)); },
         SAnswer{"GET", health, 200, kHealthJson}, "GET", health, std::nullopt, "", "health check 1"},
        {"get_health_check_of_unknown_job", [](auto& s) { return Describe(s.GetHealthCheckConfig(kJob)); },
         SAnswer{"GET", health, 404, kNotFound}, "GET", health, std::nullopt, "",
         std::string("failed: Failed to get health-check config by id #[") + samples::kJobId + "]"},
        {"update_health_check",
         [](auto& s) {
             SHealthCheckInfo settings;
             settings.type = EHealthCheckType::Light;
             return Describe(s.UpdateHealthCheckConfig(kJob, settings));
         },
         SAnswer{"PUT", health, 200, kHealthJson}, "PUT", health, kHealthJson, json, "health check 1"},
    };
}

class BackupJobScopeTest : public samples::CScopeTest, public ::testing::WithParamInterface<SScopeRow> {};

TEST_P(BackupJobScopeTest, SendsItsRequestAndReadsItsAnswer) {
    const auto& row = GetParam();
    if (row.answer) AnswerText(row.answer->method, row.answer->path, row.answer->status, row.answer->body);
    EXPECT_EQ(Outcome([&] { return row.call(*Client().GetBackupJobScope()); }), row.outcome);
    if (!row.answer) {
        EXPECT_TRUE(Sent().empty()) << "a request was sent";
        return;
    }
    const auto request = OnlyRequest();
    EXPECT_EQ(request.method, row.method);
    EXPECT_EQ(request.target, row.target);
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + Token());
    if (row.body) {
        EXPECT_EQ(request.body, *row.body);
        EXPECT_EQ(request.Header("Content-Type"), row.contentType);
        EXPECT_EQ(request.HasHeader("Content-Type"), !row.contentType.empty());
    } else {
        EXPECT_FALSE(request.hasBody) << request.body;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, BackupJobScopeTest, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

using BackupJobScopeMiscTest = samples::CScopeTest;

// HEAD answers carry no body, so the flag cannot be read: the call fails cleanly, and the
// connection it used serves the next call.
TEST_F(BackupJobScopeMiscTest, HasJobsFailsCleanlyAndTheConnectionStaysUsable) {
    auto scope = Client().GetBackupJobScope();
    Answer("HEAD", "/backup-jobs", 200, {{"value", true}});
    EXPECT_THROW(scope->HasJobs(), internal::dto::ParsingError);
    Answer("HEAD", "/backup-jobs", 404, nlohmann::json::parse(kNotFound));
    EXPECT_EQ(Outcome([&] { return std::to_string(scope->HasJobs()); }), "server error 404: Client error");
    AnswerText("GET", kJobPath, 200, kShortInfo);
    EXPECT_EQ(Describe(scope->Find(kJob)), std::string("Daily ") + samples::kJobId);
    const auto requests = Sent();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[0].target, "/backup-jobs");
    EXPECT_FALSE(requests[0].hasBody);
}

TEST_F(BackupJobScopeMiscTest, SubScopesAreBuiltOnceAndHandedOutAgain) {
    auto scope = Client().GetBackupJobScope();
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope, Client().GetBackupJobScope());
    ASSERT_TRUE(scope->GetFileLevelScope());
    EXPECT_EQ(scope->GetFileLevelScope(), scope->GetFileLevelScope());
    ASSERT_TRUE(scope->GetVolumeLevelScope());
    EXPECT_EQ(scope->GetVolumeLevelScope(), scope->GetVolumeLevelScope());
    ASSERT_TRUE(scope->GetScheduleHelperScope());
    EXPECT_EQ(scope->GetScheduleHelperScope(), scope->GetScheduleHelperScope());
}

}  // namespace
}  // namespace agentclientlib
