// IJobSessionScope of the running service, called by the management agent: a session read with
// real data, the restore sessions listed, and a failing backup agent answered as an error while
// the service keeps serving.
#include <cstdint>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "communication/contracts/i_job_session_scope.h"
#include "support/job_session_json.h"
#include "support/service_calls.h"

namespace velmora::service_testing {
namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Small numbers stand for distinct ids. IdText gives the text form that paths use and replies are
// compared with; TestId gives the form the calls take.
constexpr int kSession = 1;
constexpr int kMount = 2;
constexpr int kOib = 3;
constexpr int kRepo = 4;
const std::string kSessionId = IdText(kSession);
const std::string kMountId = IdText(kMount);

class ServiceJobSessionsTest : public ServiceTest {
protected:
    // The body is dumped as JSON. A string such as "newest first" goes out quoted, and nullptr
    // goes out as null, as for the 404 below.
    void AnswerGet(const std::string& path, int status, const nlohmann::json& body) {
        backupAgent_->Script({{"method", "GET"}, {"path", path}, {"status", status}, {"body", body.dump()}});
    }
    // SessionPath(kSessionId, "/logs") gives "/job-session/" followed by the session's id text and
    // then "/logs".
    static std::string SessionPath(const std::string& id, const std::string& tail = "") {
        return "/job-session/" + id + tail;
    }
    // "METHOD path" of the job-session and sort-order requests (the session's own left out).
    std::vector<std::string> CallRequests() {
        std::vector<std::string> lines;
        for (const auto& line : backupAgent_->RequestLines()) {
            // The leading space matches the path right after the method, and " /job-session" also
            // matches "/job-sessions".
            if (line.find(" /job-session") != std::string::npos || line.find(" /enums/") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

TEST_F(ServiceJobSessionsTest, SessionReportRestoreSessionsAndAFailingBackupAgent) {
    StartConnected();

    // GetInfo is built from four answers: the session, its progress, its logs and its details.
    AnswerGet(SessionPath(kSessionId), 200, SessionJson(kSession, "Backup", "Failed"));
    AnswerGet(SessionPath(kSessionId, "/progress-details"), 200, ProgressJson(4096, 2048));
    AnswerGet(SessionPath(kSessionId, "/logs"), 200,
              nlohmann::json::array({LogLineJson("Info", "Backing up /home"), LogLineJson("Warn", "Slow disk"),
                                     LogLineJson("Err", "Write failed: No space left on device. errno 28"),
                                     LogLineJson("Err", "Processing finished with errors at 12:00")}));
    AnswerGet(SessionPath(kSessionId, "/details"), 200, DetailsJson(kOib, OperationInfoJson(kRepo)));
    const auto info = VELMORA_SERVICE_CALL(*managementAgent_, IJobSessionScope, GetInfo, TestId(kSession));
    ASSERT_TRUE(info.Ok()) << info.code << " " << info.message << "\n" << ReadServiceLog();
    const auto& data = info.value->data();
    EXPECT_EQ(data.id().value(), kSessionId);
    EXPECT_EQ(data.job_name(), "Nightly");
    EXPECT_EQ(data.state(), agent::DTO::Backup::JS_STOPPED);
    EXPECT_EQ(data.result(), agent::DTO::Backup::JR_FAILED);
    // The expectation takes the first Err line, not the later "Processing finished with errors"
    // one, and ends it at its first full stop, dropping "errno 28".
    EXPECT_EQ(data.failure_message(), "Write failed: No space left on device.");
    EXPECT_EQ(data.start_time_utc().seconds(), 1700000100);
    // Read and transferred sizes come from ProgressJson(4096, 2048), and the repository and its
    // free space from OperationInfoJson.
    EXPECT_EQ(data.read_size_bytes(), 4096u);
    EXPECT_EQ(data.transferred_size_bytes(), 2048);
    EXPECT_EQ(data.repository_id().value(), IdText(kRepo));
    EXPECT_EQ(data.repository_free_space_bytes(), 400);
    EXPECT_EQ(info.value->oib_id().value(), IdText(kOib));
    // Four job details, as many as the log lines scripted above.
    EXPECT_EQ(info.value->job_details_size(), 4);
    EXPECT_TRUE(info.value->retries_info_opt().is_job_awaiting_for_retry());

    // Clears what the fake recorded, so CallRequests below sees only the requests of
    // GetRestoreSessions.
    backupAgent_->Control("POST", "clear");
    // The service lists sessions twice, each time after the sort-order request. The first list
    // answers with a restore session, the second with a mount session.
    AnswerGet(testing_support::kNewestFirstSortPath, 200, "newest first");
    AnswerGet("/job-sessions", 200, nlohmann::json::array({SessionJson(kSession, "Restore", "Finished")}));
    AnswerGet(testing_support::kNewestFirstSortPath, 200, "newest first");
    AnswerGet("/job-sessions", 200, nlohmann::json::array({SessionJson(kMount, "Mount", "InProgress")}));
    AnswerGet(SessionPath(kSessionId, "/progress-details"), 200, ProgressJson(100, 50));
    AnswerGet(SessionPath(kSessionId, "/details"), 200, DetailsJson(kOib, OperationInfoJson(kRepo)));
    // The mount session's progress answers 404; its read size is expected to be 0 instead of the
    // call failing.
    AnswerGet(SessionPath(kMountId, "/progress-details"), 404, nullptr);
    // A mount session's details come from /mount-details. The "NetworkShare" operation info is
    // expected as BTT_SHARED_FOLDER, the default one as BTT_LOCAL_STORAGE.
    AnswerGet(SessionPath(kMountId, "/mount-details"), 200,
              MountDetailsJson(kOib, OperationInfoJson(kRepo, "NetworkShare", "Unknown")));
    const auto sessions =
        VELMORA_SERVICE_CALL(*managementAgent_, IJobSessionScope, GetRestoreSessions, std::int64_t{42});
    ASSERT_TRUE(sessions.Ok()) << sessions.code << " " << sessions.message << "\n" << ReadServiceLog();
    ASSERT_EQ(sessions.value->size(), 2u);
    EXPECT_EQ((*sessions.value)[0].id().value(), kSessionId);
    EXPECT_EQ((*sessions.value)[0].readed_size(), 100);
    EXPECT_EQ((*sessions.value)[0].transferred_size(), 50);
    EXPECT_EQ((*sessions.value)[0].repository_type(), agent::DTO::Backup::BTT_LOCAL_STORAGE);
    EXPECT_EQ((*sessions.value)[0].restore_session_type(), agent::DTO::Backup::JST_RESTORE);
    EXPECT_EQ((*sessions.value)[1].id().value(), kMountId);
    EXPECT_EQ((*sessions.value)[1].readed_size(), 0);
    EXPECT_EQ((*sessions.value)[1].repository_type(), agent::DTO::Backup::BTT_SHARED_FOLDER);
    EXPECT_EQ((*sessions.value)[1].restore_session_type(), agent::DTO::Backup::JST_MOUNT);
    // ElementsAre fixes the order: both lists first, then each session's progress and details, in
    // list order.
    EXPECT_THAT(
        CallRequests(),
        ElementsAre(std::string("GET ") + testing_support::kNewestFirstSortPath, "GET /job-sessions",
                    std::string("GET ") + testing_support::kNewestFirstSortPath, "GET /job-sessions",
                    "GET " + SessionPath(kSessionId, "/progress-details"), "GET " + SessionPath(kSessionId, "/details"),
                    "GET " + SessionPath(kMountId, "/progress-details"),
                    "GET " + SessionPath(kMountId, "/mount-details")));

    // The backup agent fails: the call fails with code -1 and the service goes on serving.
    AnswerGet(SessionPath(kSessionId), 500,
              {{"type", "InternalError"}, {"message", "job session database is locked"}, {"stackTrace", ""}});
    const auto failed = VELMORA_SERVICE_CALL(*managementAgent_, IJobSessionScope, GetInfo, TestId(kSession));
    EXPECT_EQ(failed.code, -1);
    EXPECT_THAT(failed.message, HasSubstr("job session database is locked"));
    EXPECT_TRUE(service_->Running());
    // After the failure the same session is found missing: Ok with an empty optional, not code -1.
    const auto found = VELMORA_SERVICE_CALL(*managementAgent_, IJobSessionScope, Find, TestId(kSession));
    ASSERT_TRUE(found.Ok()) << found.message;
    EXPECT_FALSE(found.value->has_value());

    StopByEventStreamEnd();
    // The log is read after the stop. The Usn passed to GetRestoreSessions, 42, has to appear
    // after the GetInfo entry.
    EXPECT_TRUE(LogHasSequence(ReadServiceLog(),
                               {std::string("BackupClient_JobSessionScope.GetInfo: Session id: ") + kSessionId,
                                "BackupClient_JobSessionScope.GetRestoreSessions: Usn: 42"}));
}

}  // namespace
}  // namespace velmora::service_testing
