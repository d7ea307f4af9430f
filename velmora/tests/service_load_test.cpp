// The service under load: eight management-agent callers on the one connection, each making
// 500 calls of a mix that covers the seven contracts, every one answered by the fake backup
// agent and converted. No call may fail, the service must keep running, and its resident size
// must come back near where it rested before the load (a second round must not add to it, as a
// leak would). The figures are printed.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "communication/contracts/i_backup_server_scope.h"
#include "communication/contracts/i_flr_scope.h"
#include "communication/contracts/i_job_scope.h"
#include "communication/contracts/i_job_session_scope.h"
#include "communication/contracts/i_nimbrel_scope.h"
#include "communication/contracts/i_other_scopes.h"
#include "communication/contracts/i_repository_scope.h"
#include "support/job_session_json.h"
#include "support/rest_answers.h"
#include "support/service_calls.h"

namespace velmora::service_testing {
namespace {

namespace ts = testing_support;

// The sanitizers keep freed memory in quarantine and shadow every byte: the service's resident
// size says nothing about leaks there (the leak checker does).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr int kCallers = 8;
constexpr int kCallsPerCaller = 500;
constexpr std::size_t kBlockSize = 4096;

double Megabytes(std::size_t bytes) { return static_cast<double>(bytes) / 1e6; }

// One kind of call of the mix: it returns "" when the answer is the expected one, else what
// went wrong.
struct MixedCall {
    const char* name;
    std::function<std::string(ManagementAgent&)> call;
};

template <class Called>
std::string Failure(const Called& called) {
    return called.Ok() ? "" : "code " + std::to_string(called.code) + " \"" + called.message + "\"";
}

template <class Called>
std::string ListOf(const Called& called, std::size_t size) {
    if (!called.Ok()) return Failure(called);
    return called.value->size() == size ? "" : "a list of " + std::to_string(called.value->size());
}

class ServiceLoadTest : public ServiceTest {
protected:
    // Answers that last for the whole test, for every call of the mix.
    void ScriptAnswers() {
        const auto rule = [](const std::string& method, const std::string& path, const nlohmann::json& body) {
            return nlohmann::json{
                {"method", method}, {"path", path}, {"status", 200}, {"body", body.dump()}, {"count", 1000000}};
        };
        const std::string session = "/job-session/" + ts::IdText(6);
        const std::string mounter = "/file-restore/mounter/" + ts::IdText(8);
        const std::string reader = mounter + "/file-reader/" + ts::IdText(9);
        nlohmann::json block = nlohmann::json::array();
        for (std::size_t i = 0; i < kBlockSize; ++i) block.push_back(i % 256);
        backupAgent_->Script(nlohmann::json::array({
            rule("GET", "/backup-jobs",
                 nlohmann::json::array(
                     {{{"id", ts::IdJson(5)}, {"name", "Nightly"}, {"repoId", ts::IdJson(4)}, {"mode", "FileLevel"}}})),
            rule("GET", "/backup-servers",
                 nlohmann::json::array(
                     {ts::BackupServerJson(1, "hq", nlohmann::json::array({ts::EndpointJson("10.0.0.1", 10001)}))})),
            rule("GET", "/nimbrels",
                 nlohmann::json::array(
                     {ts::NimbrelJson(2, "tenant", ts::EndpointJson("portal.example", 6180),
                                      nlohmann::json::array({ts::EndpointJson("gw.example", 6180)}))})),
            rule("GET", "/backups", nlohmann::json::array({ts::BackupJson(3, 4, 5, "daily")})),
            rule("GET", "/repositories",
                 nlohmann::json::array({ts::RepositoryJson(4, "local", "LocalStorage", "/backups")})),
            rule("GET", session, ts::SessionJson(6, "Backup", "Failed")),
            rule("GET", session + "/progress-details", ts::ProgressJson(4096, 2048)),
            rule("GET", session + "/logs",
                 nlohmann::json::array(
                     {ts::LogLineJson("Info", "Started"), ts::LogLineJson("Err", "Disk unreachable")})),
            rule("GET", session + "/details", ts::DetailsJson(7, ts::OperationInfoJson(4))),
            rule("GET", mounter, ts::BracedId(8)),
            rule("GET", mounter + "/list-dir",
                 nlohmann::json::array(
                     {{{"fileType", "Directory"}, {"originalPath", "/etc/ssh"}, {"size", 4096}, {"owner", "root"}},
                      {{"fileType", "File"}, {"originalPath", "/etc/hostname"}, {"size", 9}, {"owner", "root"}}})),
            rule("GET", reader, ts::BracedId(9)),
            rule("POST", reader + "/read", block),
        }));
    }

    std::vector<MixedCall> Mix() const {
        return {
            {"IJobScope.FindAll",
             [](ManagementAgent& agent) { return ListOf(VELMORA_SERVICE_CALL(agent, IJobScope, FindAll), 1); }},
            {"IBackupServerScope.FindAll",
             [](ManagementAgent& agent) {
                 return ListOf(VELMORA_SERVICE_CALL(agent, IBackupServerScope, FindAll), 1);
             }},
            {"INimbrelScope.FindAll",
             [](ManagementAgent& agent) { return ListOf(VELMORA_SERVICE_CALL(agent, INimbrelScope, FindAll), 1); }},
            {"IOtherScopes.GetAllBackups",
             [](ManagementAgent& agent) {
                 return ListOf(VELMORA_SERVICE_CALL(agent, IOtherScopes, GetAllBackups), 1);
             }},
            {"IRepositoryScope.FindAll",
             [](ManagementAgent& agent) { return ListOf(VELMORA_SERVICE_CALL(agent, IRepositoryScope, FindAll), 1); }},
            {"IJobSessionScope.GetInfo",
             [](ManagementAgent& agent) {
                 const auto info = VELMORA_SERVICE_CALL(agent, IJobSessionScope, GetInfo, ts::TestId(6));
                 if (!info.Ok()) return Failure(info);
                 return info.value->data().failure_message() == "Disk unreachable."
                            ? std::string()
                            : "failure message " + info.value->data().failure_message();
             }},
            {"IFlrScope.ListDirectory",
             [](ManagementAgent& agent) {
                 return ListOf(
                     VELMORA_SERVICE_CALL(agent, IFlrScope, ListDirectory, ts::TestId(8), std::string("/etc")), 2);
             }},
            {"IFlrScope.FileReaderRead",
             [](ManagementAgent& agent) {
                 const auto read = VELMORA_SERVICE_CALL(agent, IFlrScope, FileReaderRead, ts::TestId(8), ts::TestId(9),
                                                        std::uint64_t{0}, std::uint64_t{kBlockSize});
                 if (!read.Ok()) return Failure(read);
                 if (read.value->size() != kBlockSize) return "a block of " + std::to_string(read.value->size());
                 for (std::size_t i = 0; i < kBlockSize; ++i) {
                     if ((*read.value)[i] != static_cast<std::uint8_t>(i % 256))
                         return "byte " + std::to_string(i) + " differs";
                 }
                 return std::string();
             }},
        };
    }

    // Every caller makes its calls, each starting at its own place in the mix; returns the
    // failures ("" when none) and the calls made.
    std::string RunRound(const std::vector<MixedCall>& mix, int callers, int callsPerCaller,
                         std::chrono::duration<double>& took) {
        std::mutex mutex;
        std::string failures;
        std::atomic<int> failed{0};
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int caller = 0; caller < callers; ++caller) {
            threads.emplace_back([&, caller] {
                for (int i = 0; i < callsPerCaller; ++i) {
                    const MixedCall& call = mix[static_cast<std::size_t>(caller + i) % mix.size()];
                    std::string failure;
                    try {
                        failure = call.call(*managementAgent_);
                    } catch (const std::exception& e) {
                        failure = e.what();
                    }
                    if (!failure.empty() && failed.fetch_add(1) < 10) {
                        const std::lock_guard lock(mutex);
                        failures += std::string(call.name) + ": " + failure + "\n";
                    }
                }
            });
        }
        for (auto& thread : threads) thread.join();
        took = std::chrono::steady_clock::now() - started;
        if (failed > 0) failures += std::to_string(failed.load()) + " call(s) failed\n";
        return failures;
    }
};

TEST_F(ServiceLoadTest, EightCallersOfFiveHundredMixedCallsEachCompleteAndTheMemoryComesBack) {
    StartConnected();
    ScriptAnswers();
    const auto mix = Mix();
    const pid_t pid = service_->Pid();

    // A round of every call kind from every caller first: pools, caches and the threads' arenas
    // that fill once belong to the resting size.
    std::chrono::duration<double> took{};
    ASSERT_EQ(RunRound(mix, kCallers, static_cast<int>(mix.size()), took), "") << ReadServiceLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::size_t resting = ResidentBytes(pid);
    ASSERT_GT(resting, 0u);

    ASSERT_EQ(RunRound(mix, kCallers, kCallsPerCaller, took), "");
    const double firstSeconds = took.count();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::size_t afterFirst = ResidentBytes(pid);
    ASSERT_EQ(RunRound(mix, kCallers, kCallsPerCaller, took), "");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::size_t afterSecond = ResidentBytes(pid);
    EXPECT_TRUE(service_->Running());

    const int calls = kCallers * kCallsPerCaller;
    // Every call reached the backup agent: none was answered from anywhere else.
    const int rounds = 2 * calls / static_cast<int>(mix.size()) + kCallers;
    EXPECT_EQ(backupAgent_->CountRequests("GET", "/backup-jobs"), static_cast<std::size_t>(rounds));
    EXPECT_EQ(backupAgent_->CountRequests(
                  "POST", "/file-restore/mounter/" + ts::IdText(8) + "/file-reader/" + ts::IdText(9) + "/read"),
              static_cast<std::size_t>(rounds));
    std::cout << "Load: " << kCallers << " callers x " << kCallsPerCaller << " mixed calls (" << mix.size()
              << " kinds, the seven contracts) = " << calls << " calls in " << firstSeconds << " s ("
              << static_cast<int>(calls / firstSeconds) << " calls/s), no failure.\n"
              << "Service resident size: resting " << Megabytes(resting) << " MB, after the calls "
              << Megabytes(afterFirst) << " MB, after " << calls << " more " << Megabytes(afterSecond) << " MB.\n";
    // Near the resting size: what the load leaves behind is small against it (allocator caches),
    // and a second round of the same load adds next to nothing, where a leak of even a hundred
    // bytes per call would show.
    if (!kSanitized) {
        EXPECT_LT(afterFirst, resting + resting / 4) << "resting " << resting << ", after " << afterFirst;
        EXPECT_LT(afterSecond, afterFirst + 400 * 1024)
            << "after one round " << afterFirst << ", after two " << afterSecond;
    }
    StopByEventStreamEnd();
}

}  // namespace
}  // namespace velmora::service_testing
