#pragma once

// Backup jobs for the job conversion and scope tests: records with every member set to
// something other than its default, and their exact JSON.

#include <functional>
#include <memory>
#include <string>

#include "agentclientlib/types/FileLevelBackupJobData.h"
#include "agentclientlib/types/VolumeLevelBackupJobData.h"

namespace agentclientlib::testing {

inline constexpr const char* kJobId = "{1b4e28ba-2fa1-41d2-883f-0016d3cca427}";
inline constexpr const char* kJobIdNoBraces = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
inline constexpr const char* kJobRepoId = "{6fa459ea-ee8a-4ca4-894e-db77e160355e}";
inline constexpr const char* kSessionId = "{0f8fad5b-d9cb-469f-a165-70867728950e}";

// The common part of both full jobs (every member away from its default; texts that
// need JSON escapes; a repository) and its JSON.
void FillCommonData(SBackupJobCommonData& data);
std::string FullCommonDataJson();

std::shared_ptr<SFileLevelBackupJobData> FullFileLevelJob();
std::string FullFileLevelJobJson();
std::shared_ptr<SVolumeLevelBackupJobData> FullVolumeLevelJob();
std::string FullVolumeLevelJobJson();

// A job read from its JSON text by the library's converter, and a job written by it.
std::shared_ptr<SFileLevelBackupJobData> ReadFileLevel(const std::string& json);
std::shared_ptr<SVolumeLevelBackupJobData> ReadVolumeLevel(const std::string& json);
std::string Write(const std::shared_ptr<SFileLevelBackupJobData>& job);
std::string Write(const std::shared_ptr<SVolumeLevelBackupJobData>& job);

// A default calendar as written: "type" "_number", no time, no day, no month, "Every".
std::string DefaultCalendarJson();
// The common part of a default record, with the given job mode.
std::string DefaultCommonDataJson(const std::string& mode);

// A JSON text in compact form, its key order kept.
std::string Compact(const std::string& json);

// The what-text of the exception that the call throws; a test failure and "" when it
// throws none.
std::string ErrorOf(const std::function<void()>& call);
// The message alone: the what-text up to its first trace line.
std::string MessageOf(const std::function<void()>& call);

}  // namespace agentclientlib::testing
