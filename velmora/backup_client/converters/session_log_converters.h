#pragma once

// The failure text of a job session, made from its log lines: the warning or error lines
// without the routine ones, session identifiers and the technical tail of "no space" errors
// cut, repeated lines dropped, the rest joined into one sentence-like text.
// Log category "CommonConverters".

#include <string>
#include <string_view>
#include <vector>

#include "backup/agent/AgentBackupJobSession.pb.h"

namespace velmora::backup_client {

// Lines that start with "Backing up " or "Processing finished with errors at ".
bool IsSkippedLogText(std::string_view text);

// The first " [{<guid>}]" that follows the word "session" is removed wherever it occurs (the
// word stays); logged at info level when something is cut.
std::string CutGuidFromMessage(const std::string& message);

// Everything after the first "No space left on device" and the one character that follows it.
std::string CutTextAfterNoSpaceLeft(const std::string& message);

// The selected lines (type among the severities, text not empty, not skipped), each trimmed
// and cut, repetitions dropped, joined with ". " and closed with "." unless the text already
// ends with "." or "!".
std::string JoinLogDetails(const std::vector<agent::DTO::Backup::LogDetail>& details,
                           const std::vector<agent::DTO::Backup::LogDetailType>& severities);
std::string JoinErrorLogDetails(const std::vector<agent::DTO::Backup::LogDetail>& details);
std::string JoinWarningAndErrorLogDetails(const std::vector<agent::DTO::Backup::LogDetail>& details);

// Warning and error lines for a session that ended with warnings, error lines for a failed
// one, the empty text otherwise.
std::string GetSessionFailureMessage(const agent::DTO::Backup::BackupJobSessionInfo& info);

}  // namespace velmora::backup_client
