#include "backup_client/converters/session_log_converters.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>
#include <boost/regex.hpp>

#include "common/logger.h"
#include "common/string.h"

namespace velmora::backup_client {

namespace {

const common::LogCategory kSessionLogConvertersLog("CommonConverters");

using agent::DTO::Backup::LogDetail;
using agent::DTO::Backup::LogDetailType;

// A session named in a line as "session [{<guid>}]": the group is what gets cut. The "{"
// after "\[" starts no repeat count, so it stands for itself.
const boost::regex& SessionPattern() {
    static const boost::regex pattern(fmt::format(
        "{}{}", "session",
        fmt::format("(?<session_id>{}{}{})", " \\[{",
                    "(?<guid>[a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12})", "\\}]")));
    return pattern;
}

// Where the tail of a "no space" error starts: after the phrase and one more character of
// any kind (a line feed included).
const boost::regex& NoSpacePattern() {
    static const boost::regex pattern("(?<=No space left on device.)(?<msg>.*)");
    return pattern;
}

}  // namespace

bool IsSkippedLogText(std::string_view text) {
    return common::string::StartsWith(text, "Backing up ") ||
           common::string::StartsWith(text, "Processing finished with errors at ");
}

std::string CutGuidFromMessage(const std::string& message) {
    boost::smatch match;
    if (!boost::regex_search(message, match, SessionPattern())) {
        return message;
    }
    const std::string cut = match["session_id"].str();
    COMMON_LOG_INFO(kSessionLogConvertersLog, "Guid {} from this message will be cut: {}", cut, message);
    return common::string::Replace(message, cut, "");
}

std::string CutTextAfterNoSpaceLeft(const std::string& message) {
    boost::smatch match;
    if (!boost::regex_search(message, match, NoSpacePattern()) || match["msg"].length() == 0) {
        return message;
    }
    // Only the tail goes: the same text earlier in the line is part of the message.
    return message.substr(0, static_cast<std::size_t>(match.position("msg")));
}

std::string JoinLogDetails(const std::vector<LogDetail>& details, const std::vector<LogDetailType>& severities) {
    std::vector<std::string> texts;
    for (const LogDetail& detail : details) {
        if (std::find(severities.begin(), severities.end(), detail.type()) == severities.end() ||
            detail.message().empty() || IsSkippedLogText(detail.message())) {
            continue;
        }
        texts.push_back(CutTextAfterNoSpaceLeft(CutGuidFromMessage(common::string::Trim(detail.message()))));
    }
    // A session log may hold many lines: repetitions are found by hashing, not by comparing
    // each text with all earlier ones.
    std::unordered_set<std::string_view> seen;
    std::vector<std::string_view> distinct;
    for (const std::string& text : texts) {
        if (seen.insert(text).second) {
            distinct.push_back(text);
        }
    }
    std::string joined = common::string::Join(". ", distinct);
    if (common::string::EndsWith(joined, ".") || common::string::EndsWith(joined, "!")) {
        return joined;
    }
    return fmt::format("{}.", joined);
}

std::string JoinErrorLogDetails(const std::vector<LogDetail>& details) {
    return JoinLogDetails(details, {agent::DTO::Backup::LDS_ERR});
}

std::string JoinWarningAndErrorLogDetails(const std::vector<LogDetail>& details) {
    return JoinLogDetails(details, {agent::DTO::Backup::LDS_WARN, agent::DTO::Backup::LDS_ERR});
}

std::string GetSessionFailureMessage(const agent::DTO::Backup::BackupJobSessionInfo& info) {
    switch (info.data().result()) {
        case agent::DTO::Backup::JR_WARNING:
            return JoinWarningAndErrorLogDetails({info.job_details().begin(), info.job_details().end()});
        case agent::DTO::Backup::JR_FAILED:
            return JoinErrorLogDetails({info.job_details().begin(), info.job_details().end()});
        default:
            return {};
    }
}

}  // namespace velmora::backup_client
