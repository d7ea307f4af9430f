#pragma once

// Backup job configurations as the management agent sends them, for the job converter and
// job scope tests: full ones (every field away from its default, also the fields the
// conversion to the backup agent does not read) and what comes back of them.

#include <string>

#include <google/protobuf/message.h>

#include "backup/agent/AgentBackupJobConfig.pb.h"

namespace velmora::testing_support {

inline constexpr const char* kSampleRepositoryId = "6fa459ea-ee8a-4ca4-894e-db77e160355e";

// A full configuration of the job kind of `backupMode` (JBM_FOLDER, JBM_VOLUME or
// JBM_ENTIRE_COMPUTER): a monthly schedule with a weekly active full and a monthly health
// check, GFS, scripts, encryption, retention, immutability, application-aware processing (of
// which a file-level job keeps nothing), source lists and volumes of both kinds.
agent::DTO::Backup::AgentBackupJobConfig FullJobConfig(agent::DTO::Backup::JobBackupMode backupMode);

// What reading that job back gives: the configuration without what never travels back
// (passwords, script contents, the other kind's source parts, the sub-schedules of the other
// calendar types, sub-minute times, ...).
agent::DTO::Backup::AgentBackupJobConfig FullJobConfigReadBack(agent::DTO::Backup::JobBackupMode backupMode);

// The differences between two messages, empty when they are equal.
std::string Differences(const google::protobuf::Message& expected, const google::protobuf::Message& actual);

}  // namespace velmora::testing_support
