#include <malloc.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "agentclientlib/RestClient.h"
#include "common/logger.h"
#include "service/program.h"
#include "service/service.h"
#include "velmora/version.h"

namespace velmora {

namespace {

const common::LogCategory kProgramLog("Main");

// The program's records name the operation "main": this is main's work, kept apart only so
// that the service library holds everything but the entry point.
#define VELMORA_MAIN_LOG(level, ...) COMMON_LOG_AS(kProgramLog, "main", level, __VA_ARGS__)

constexpr const char* kLogFile = "/var/log/quorlin/velmora.log";
constexpr int kLogLevel = common::log_level::kInfo;
constexpr unsigned kLogFileSizeMb = 10;
constexpr unsigned kLogFileCount = 10;

std::string LogHeader(const char* program) {
    const std::string rule(108, '-');
    std::string header = "Log header. Starting log:\n";
    header += rule + "\n";
    header += fmt::format("{:<25}: {}\n", "Application", program ? program : "");
    header += fmt::format("{:<25}: {}\n", "Management Agent version", version::kManagementAgentVersion);
    header += fmt::format("{:<25}: {}\n", "Backup API version", agentclientlib::CRestClient::GetVersion());
    header += fmt::format("{:<25}: {}\n", "KCX version", version::kProjectVersion);
    header += rule + "\n";
    return header;
}

}  // namespace

void ReturnLargeBuffersToTheSystem() { ::mallopt(M_MMAP_THRESHOLD, 256 * 1024); }

int RunProgram(int argc, char* argv[]) {
    ReturnLargeBuffersToTheSystem();
    common::LogStreamConfig stream;
    stream.filePath = kLogFile;
    stream.maxFileSizeMb = kLogFileSizeMb;
    stream.fileCount = kLogFileCount;
    stream.streamName = std::string(common::kDefaultStreamName);
    stream.header = LogHeader(argc > 0 ? argv[0] : nullptr);
    stream.reserved = false;

    const std::shared_ptr<common::LogSystem> logSystem = common::LogSystem::Instance();
    try {
        // The directory normally comes with the management agent; a missing one is not worth dying for.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(kLogFile).parent_path(), ignored);
        logSystem->Init(kLogLevel, kLogFile);
        logSystem->InitStream(stream);
        logSystem->SetLevel(kLogLevel);
    } catch (const std::exception& e) {
        // Without a log there is nowhere else to say why the service does not run.
        std::cerr << "Failed to set up the log file " << kLogFile << ": " << e.what() << std::endl;
        return 1;
    }
    const common::LogSystemGuard logGuard(logSystem);

    int exitCode = 0;
    try {
        VELMORA_MAIN_LOG(common::log_level::kInfo, "Creating service");
        Service service;
        service.RegisterContracts();
        VELMORA_MAIN_LOG(common::log_level::kInfo, "Run");
        exitCode = service.Run();
    } catch (const std::exception& e) {
        VELMORA_MAIN_LOG(common::log_level::kError, "Failed to run service: {}", e.what());
        return 1;
    }
    return exitCode;
}

#undef VELMORA_MAIN_LOG

}  // namespace velmora
