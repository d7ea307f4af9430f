// The backup agent's events as the management agent receives them through the service, and
// what the service does with the events that concern itself.

#include <future>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backup/common/Events.pb.h"
#include "support/service_harness.h"

namespace velmora::service_testing {
namespace {

using agent::DTO::Backup::Event;

// Checks how events from the backup agent's socket reach the management agent through the service.
// RelayCases pairs each incoming event's type and properties with the protobuf Event expected on
// the other side, including odd identifier and time forms. Separate tests cover events missing a
// property, an event the management agent refuses, unknown event names that make the service
// rebuild its backup-agent side exactly once, and a call still waiting on the backup agent while
// that rebuild happens. Every test starts connected and ends by closing the event stream. kJob,
// the lower-case dashed form, is what every expected Event holds, whatever form the incoming text
// uses.
constexpr const char* kJob = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kEventSession = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
constexpr const char* kBackup = "16fd2706-8baf-433b-82eb-8c7fada847da";

// Builds the wire form of an event: its type name and its properties under "extraData".
std::string EventText(const std::string& type, const nlohmann::json& properties) {
    return nlohmann::json{{"type", type}, {"extraData", properties}}.dump();
}

// Stores the text unchanged, so expected ids are always written in kJob's lower-case dashed form.
void SetUuid(proto::common::UUID* field, const char* text) { field->set_value(text); }

// One relay case: name labels the trace, type and properties are sent as-is, and expected is
// compared by its ShortDebugString.
struct RelayCase {
    const char* name;
    const char* type;
    nlohmann::json properties;
    // What the management agent receives (create_time_utc filled from the properties).
    Event expected;
};

// Only type and creation time are set; each case then fills its own argument message.
Event Expected(agent::DTO::Backup::EventType type, long long seconds) {
    Event event;
    event.set_type(type);
    event.mutable_create_time_utc()->set_seconds(seconds);
    return event;
}

std::vector<RelayCase> RelayCases() {
    std::vector<RelayCase> cases;
    // Builds the five job-and-user events that share one shape; args is a pointer to the Event
    // member that returns the matching mutable argument message.
    auto jobAndUser = [&](const char* name, const char* type, agent::DTO::Backup::EventType kind, auto args) {
        RelayCase c{name,
                    type,
                    {{"JobId", kJob}, {"Username", "alice"}, {"CreationTimeUtcSeconds", "1700000000"}},
                    Expected(kind, 1700000000)};
        // Calling through the member pointer creates that argument message inside c.expected, so
        // the job id and username land in the right oneof branch.
        auto* message = (c.expected.*args)();
        SetUuid(message->mutable_job_id(), kJob);
        message->set_username("alice");
        cases.push_back(c);
    };
    jobAndUser("JobCreated", "com.zandrel.Agent.BackupJobCreated", agent::DTO::Backup::ET_BACKUP_JOB_CREATED,
               &Event::mutable_job_created_args);
    jobAndUser("JobDeleted", "com.zandrel.Agent.BackupJobDeleted", agent::DTO::Backup::ET_BACKUP_JOB_DELETED,
               &Event::mutable_job_deleted_args);
    jobAndUser("JobModified", "com.zandrel.Agent.BackupJobModified", agent::DTO::Backup::ET_BACKUP_JOB_MODIFIED,
               &Event::mutable_job_modified_args);
    jobAndUser("SourceUpdated", "com.zandrel.Agent.BackupSourceUpdated", agent::DTO::Backup::ET_BACKUP_SOURCE_UPDATED,
               &Event::mutable_backup_source_updated_args);
    jobAndUser("ModeChanged", "com.zandrel.Agent.BackupJobModeChanged", agent::DTO::Backup::ET_BACKUP_MODE_CHANGED,
               &Event::mutable_backup_mode_changed_args);
    {
        // Upper case in braces; a time after 2038 that only 64 bits hold.
        RelayCase c{"SessionFinished",
                    "com.zandrel.Agent.BackupJobSessionFinished",
                    {{"JobId", "{0F8FAD5B-D9CB-469F-A165-70867728950E}"},
                     {"SessionId", kEventSession},
                     {"CreationTimeUtcSeconds", "4102444800"},
                     {"Result", "Failed"}},
                    Expected(agent::DTO::Backup::ET_BACKUP_JOB_FINISHED, 4102444800)};
        // Status and job mode are expected at their unknown values, so the "Failed" result is not
        // expected to carry over into them.
        auto* args = c.expected.mutable_job_finished_args();
        SetUuid(args->mutable_job_id(), kJob);
        SetUuid(args->mutable_session_id(), kEventSession);
        // 4102444800 is above 2147483647, the largest signed 32-bit value.
        args->set_status(agent::DTO::Backup::JSTS_UNKNOWN);
        args->set_job_mode(agent::DTO::Backup::JBM_UNKNOWN);
        cases.push_back(c);
    }
    {
        // 32 digits without dashes; digits followed by other characters.
        RelayCase c{"SessionStarted",
                    "com.zandrel.Agent.BackupJobSessionStarted",
                    {{"JobId", "0f8fad5bd9cb469fa16570867728950e"},
                     {"SessionId", kEventSession},
                     {"Username", "bob"},
                     {"CreationTimeUtcSeconds", "123abc"}},
                    Expected(agent::DTO::Backup::ET_BACKUP_JOB_STARTED, 123)};
        auto* args = c.expected.mutable_job_started_args();
        SetUuid(args->mutable_job_id(), kJob);
        SetUuid(args->mutable_session_id(), kEventSession);
        args->set_username("bob");
        args->set_job_mode(agent::DTO::Backup::JBM_UNKNOWN);
        cases.push_back(c);
    }
    {
        // An empty time text gives 0 seconds while the event is still relayed.
        RelayCase c{
            "SessionQueued",
            "com.zandrel.Agent.BackupJobSessionQueued",
            {{"JobId", kJob}, {"SessionId", kEventSession}, {"Username", "carol"}, {"CreationTimeUtcSeconds", ""}},
            Expected(agent::DTO::Backup::ET_BACKUP_JOB_QUEUED, 0)};
        auto* args = c.expected.mutable_job_queued_args();
        SetUuid(args->mutable_job_id(), kJob);
        SetUuid(args->mutable_session_id(), kEventSession);
        args->set_username("carol");
        cases.push_back(c);
    }
    {
        // No Username property and no username in the expected args.
        RelayCase c{"SessionRetried",
                    "com.zandrel.Agent.BackupJobSessionRetried",
                    {{"JobId", kJob}, {"SessionId", kEventSession}, {"CreationTimeUtcSeconds", "1700000001"}},
                    Expected(agent::DTO::Backup::ET_BACKUP_JOB_RETRIED, 1700000001)};
        auto* args = c.expected.mutable_job_retried_args();
        SetUuid(args->mutable_job_id(), kJob);
        SetUuid(args->mutable_session_id(), kEventSession);
        cases.push_back(c);
    }
    {
        RelayCase c{"BackupDeleted",
                    "com.zandrel.Agent.BackupDeleted",
                    {{"BackupId", kBackup}, {"CreationTimeUtcSeconds", "1700000002"}},
                    Expected(agent::DTO::Backup::ET_BACKUP_DELETED, 1700000002)};
        SetUuid(c.expected.mutable_backup_deleted_args()->mutable_backup_id(), kBackup);
        cases.push_back(c);
    }
    {
        // A bad identifier costs its field, not the event.
        RelayCase c{"UnparsableJobId",
                    "com.zandrel.Agent.BackupJobCreated",
                    {{"JobId", "not-a-guid"}, {"Username", "dave"}, {"CreationTimeUtcSeconds", "5"}},
                    Expected(agent::DTO::Backup::ET_BACKUP_JOB_CREATED, 5)};
        // The job id is left unset; only the username is expected, and the parse failure is
        // logged.
        c.expected.mutable_job_created_args()->set_username("dave");
        cases.push_back(c);
    }
    return cases;
}

class ServiceEventsTest : public ServiceTest {};

// Events are sent one at a time, and each must arrive before the next is sent, so back() is always
// the case just sent.
TEST_F(ServiceEventsTest, RelaysEachKnownEventWithItsFieldsUnderANewInstanceEach) {
    StartConnected();
    const auto cases = RelayCases();
    std::size_t received = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(backupAgent_->WsSend(EventText(c.type, c.properties)), 1);
        // ++received makes the wait cumulative: after the third case, three events in all must
        // have arrived.
        ASSERT_TRUE(managementAgent_->WaitForEvents(++received)) << ReadServiceLog();
        EXPECT_EQ(managementAgent_->Events().back().ShortDebugString(), c.expected.ShortDebugString());
    }
    // The log line comes from the UnparsableJobId case.
    EXPECT_TRUE(WaitForLogSequence({"Job id was not parsed: not-a-guid"}));
    const auto ids = managementAgent_->EventInstanceIds();
    EXPECT_EQ(ids.size(), cases.size());
    // A set no smaller than the list proves that no two relayed events shared an instance id.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    StopByEventStreamEnd();
}

// The first two events each lack one property and are dropped; the third is refused by the
// management agent, and the fourth must still get through.
TEST_F(ServiceEventsTest, DropsAnEventWithoutAPropertyAndGoesOnAfterARefusedOne) {
    StartConnected();
    const nlohmann::json complete = {{"JobId", kJob}, {"Username", "alice"}, {"CreationTimeUtcSeconds", "1"}};
    nlohmann::json withoutUser = complete;
    // Removing Username drops the created event; removing CreationTimeUtcSeconds drops the deleted
    // one.
    withoutUser.erase("Username");
    nlohmann::json withoutTime = complete;
    withoutTime.erase("CreationTimeUtcSeconds");

    ASSERT_EQ(backupAgent_->WsSend(EventText("com.zandrel.Agent.BackupJobCreated", withoutUser)), 1);
    ASSERT_EQ(backupAgent_->WsSend(EventText("com.zandrel.Agent.BackupJobDeleted", withoutTime)), 1);
    // Set after the two dropped events are sent, so the refusal is expected to hit the modified
    // event, the first one relayed.
    managementAgent_->FailEvents(1, 7, "refused by the console");
    ASSERT_EQ(backupAgent_->WsSend(EventText("com.zandrel.Agent.BackupJobModified", complete)), 1);
    ASSERT_EQ(backupAgent_->WsSend(EventText("com.zandrel.Agent.BackupSourceUpdated", complete)), 1);

    ASSERT_TRUE(managementAgent_->WaitForEvents(2)) << ReadServiceLog();
    const auto events = managementAgent_->Events();
    // Events() lists the refused modified event too, so exactly two entries mean the dropped pair
    // never reached the management agent.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type(), agent::DTO::Backup::ET_BACKUP_JOB_MODIFIED);
    EXPECT_EQ(events[1].type(), agent::DTO::Backup::ET_BACKUP_SOURCE_UPDATED);
    // The log must show, in order, each dropped event's type followed by its missing property
    // name, then the refusal, then the next event.
    EXPECT_TRUE(WaitForLogSequence({"Event type: com.zandrel.Agent.BackupJobCreated", "Username",
                                    "Event type: com.zandrel.Agent.BackupJobDeleted", "CreationTimeUtcSeconds",
                                    "Failed to handle backup event: refused by the console",
                                    "Event type: com.zandrel.Agent.BackupSourceUpdated"}))
        << ReadServiceLog();
    // A refused event must not stop the service.
    EXPECT_TRUE(service_->Running());
    StopByEventStreamEnd();
}

TEST_F(ServiceEventsTest, RebuildsItsBackupAgentSideOnceForUnknownEvents) {
    StartConnected();
    // Takes the session from the first PUT /auth-session/ line; 18 is that prefix's length, and an
    // empty string comes back if none exists.
    const std::string oldSession = [&] {
        for (const auto& line : backupAgent_->RequestLines()) {
            if (line.rfind("PUT /auth-session/", 0) == 0) return line.substr(18);
        }
        return std::string();
    }();
    // Waiting for the first keep-alive lets startup finish before the request log is cleared, so
    // the lines below begin with the rebuild.
    ASSERT_TRUE(WaitForLogSequence({"Client is started", "Send keep alive"}));
    backupAgent_->Control("POST", "clear");

    // Names are matched exactly: a different case or a final blank is unknown too.
    ASSERT_EQ(backupAgent_->WsSend(EventText("com.zandrel.Agent.backupjobcreated", nlohmann::json::object())), 1);
    // The second name differs only by a trailing blank; it must not cause a second rebuild.
    ASSERT_EQ(backupAgent_->WsSend(EventText("com.zandrel.Agent.BackupJobCreated ", nlohmann::json::object())), 1);
    ASSERT_TRUE(WaitForLogSequence({"Backup agent client was recreated"})) << ReadServiceLog();

    const auto lines = backupAgent_->RequestLines();
    // 17 is the 4 setup requests, 12 connection checks and 1 logout checked below.
    ASSERT_GE(lines.size(), 17u);
    // lines[1] is the PUT that opened the new session, so its suffix is the new session id.
    const std::string newSession = lines[1].substr(std::string("PUT /auth-session/").size());
    std::vector<std::string> expected = {"POST /auth-session", "PUT /auth-session/" + newSession, "GET /events/ws",
                                         "PUT /ownership/request"};
    expected.insert(expected.end(), 12, "POST /auth-session/check-connected");
    // The new side is complete before the old one logs out.
    expected.push_back("DELETE /auth-session/" + oldSession);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 17), expected);
    // One POST to /auth-session since the clear means only the first unknown event rebuilt.
    EXPECT_EQ(backupAgent_->CountRequests("POST", "/auth-session"), 1u) << "a second unknown event rebuilt again";

    // The old listener is gone; the new one subscribed with the new session's token.
    ASSERT_TRUE(WaitUntil([&] { return backupAgent_->State()["ws_open"] == nlohmann::json::array({2}); }));
    const nlohmann::json state = backupAgent_->State();
    EXPECT_EQ(state["ws_subscribed"]["2"], state["sessions"][newSession]["token"]);

    // The contracts are served on the new side: its scope objects call with the new session.
    backupAgent_->Script({{"method", "GET"}, {"path", "/backup-jobs"}, {"status", 200}, {"body", "[]"}});
    const auto call = managementAgent_->Call(ContractUri("IJobScope"), "FindAll");
    EXPECT_EQ(call.code, 0) << call.message;
    // The last Authorization header on a /backup-jobs request is kept, and it must carry the new
    // session's token.
    std::string authorization;
    for (const auto& request : backupAgent_->Requests()) {
        if (request["path"] != "/backup-jobs") continue;
        for (const auto& header : request["headers"]) {
            if (header[0] == "Authorization") authorization = header[1];
        }
    }
    EXPECT_EQ(authorization, "Bearer " + state["sessions"][newSession]["token"].get<std::string>());

    ASSERT_EQ(backupAgent_->WsSend(EventText("com.zandrel.Agent.BackupDeleted",
                                             {{"BackupId", kBackup}, {"CreationTimeUtcSeconds", "9"}})),
              1);
    ASSERT_TRUE(managementAgent_->WaitForEvents(1)) << ReadServiceLog();
    // A second event within 2 seconds would mean both the old and new listeners relayed it.
    EXPECT_FALSE(managementAgent_->WaitForEvents(2, 2s)) << "an event was forwarded twice";
    EXPECT_TRUE(service_->Running());
    StopByEventStreamEnd();
}

// A call that is waiting for the backup agent while the service rebuilds its backup-agent side
// ends on the side it started on (its scope objects and REST client live until it is done) or
// fails cleanly; the calls after it run on the new side.
TEST_F(ServiceEventsTest, ACallRunningThroughTheRebuildEndsOnItsOwnSide) {
    StartConnected();
    ASSERT_TRUE(WaitForLogSequence({"Client is started"}));
    backupAgent_->Control("POST", "clear");
    // The scripted list answer is held back by "hang" 2, so the call is still in flight when the
    // rebuild begins.
    backupAgent_->Script(
        {{"method", "GET"},
         {"path", "/backup-jobs"},
         {"status", 200},
         {"hang", 2},
         {"body", R"([{"id":{"uuidStr":"{0f8fad5b-d9cb-469f-a165-70867728950e}"},"name":"Held",)"
                  R"("repoId":{"uuidStr":"{6fa459ea-ee8a-4ca4-894e-db77e160355e}"},"mode":"FileLevel"}])"}});
    // Runs on its own thread so the test can trigger the rebuild while this call waits.
    auto held =
        std::async(std::launch::async, [&] { return managementAgent_->Call(ContractUri("IJobScope"), "FindAll"); });
    // The unknown event is sent only after the held request has reached the backup agent.
    ASSERT_TRUE(WaitUntil([&] { return backupAgent_->CountRequests("GET", "/backup-jobs") == 1; }));

    ASSERT_EQ(backupAgent_->WsSend(EventText("com.zandrel.Agent.NoSuchEvent", nlohmann::json::object())), 1);
    ASSERT_TRUE(WaitForLogSequence({"Backup agent client was recreated"})) << ReadServiceLog();
    const auto result = held.get();
    // The outcome is recorded as a test property, since either result is accepted.
    RecordProperty("held_call_code", result.code);
    // Code 0 must bring a non-empty payload; any failure must be code -1 with a message.
    if (result.code == 0) {
        EXPECT_GT(result.payload.GetSize(), 0u);
    } else {
        EXPECT_EQ(result.code, -1);
        EXPECT_FALSE(result.message.empty());
    }

    // The next call must succeed on the new side while the service keeps running.
    backupAgent_->Script({{"method", "GET"}, {"path", "/backup-jobs"}, {"status", 200}, {"body", "[]"}});
    const auto after = managementAgent_->Call(ContractUri("IJobScope"), "FindAll");
    EXPECT_EQ(after.code, 0) << after.message;
    EXPECT_TRUE(service_->Running());
    StopByEventStreamEnd();
}

}  // namespace
}  // namespace velmora::service_testing
