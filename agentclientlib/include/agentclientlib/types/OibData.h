/*
 * Plain records with no behaviour, filled member by member. SOibData describes one object in a
 * backup. SOibSensitiveInfoData nests SOibGuestInfo. SOibAuxData ties an object and an OIB
 * identifier to its file-level backup settings and its disks, and each disk holds its own volumes.
 * Numbers default to zero, flags to false and the algorithm to Full, so a record that was never
 * filled reads as empty.
 */
#pragma once

// The public records of an object in a backup (OIB): the OIB itself, its sensitive
// information and its auxiliary data (disks, volumes, file-level backup settings).

#include <cstdint>
#include <string>
#include <vector>

#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

struct SOibData {
    CUuid id;
    CUuid objectId;
    CUuid pointId;
    CUuid storageId;
    CUuid prevOibId;
    std::string insideStorageDir;
    std::int64_t creationTimeUtc = 0;  // Unix seconds
    std::int64_t completionTimeUtc = 0;
    EOibAlgorithm algorithm = EOibAlgorithm::Full;
    bool needHealthCheckRepair = false;
    bool isRecheckCorrupted = false;
    bool isMetaCorrupted = false;
    bool isConsistent = false;
    bool isCorrupted = false;
    bool isDecrypted = false;
    bool isEncrypted = false;
    std::uint64_t approxSize = 0;
    std::uint64_t storageSize = 0;
    // The vector is empty when no GFS flag applies; order is kept, so duplicates are not merged.
    std::vector<EGfsFlagType> gfsFlags;  // in wire order
};

struct SOibGuestInfo {
    std::string osName;
    std::string osType;
    std::vector<std::string> ip;
    std::string toolsStatus;
    std::string toolsVersionStatus;
};

struct SOibSensitiveInfoData {
    std::int64_t memoryMb = 0;
    std::string fqdn;
    std::string name;
    SOibGuestInfo guestInfo;
    // Every application flag defaults to false, so a record built without them reports no such
    // application.
    bool hasOracle = false;
    bool hasIndex = false;
    bool hasAd = false;
    bool hasExchange = false;
    bool hasSharepoint = false;
    bool hasSql = false;
    bool hasPostgresql = false;
};

struct SOibFileBackupDetails {
    std::uint64_t diskCapacity = 0;
    std::uint64_t volumeSize = 0;
    std::vector<std::string> includedPaths;
    std::vector<std::string> includedMasks;
    std::vector<std::string> excludedPaths;
    std::vector<std::string> excludedMasks;
    std::vector<std::string> includedUserProfilePaths;
};

// A volume appears only inside the volumes of its SOibDiskDetails.
struct SOibVolumeDetails {
    std::string displayName;
    std::string devicePath;
    std::string fsUuid;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    bool isPresentInBackup = false;
};

struct SOibDiskDetails {
    std::string displayName;
    std::uint64_t diskCapacity = 0;
    std::uint64_t diskNumber = 0;
    bool isBootable = false;
    bool isSystem = false;
    std::vector<SOibVolumeDetails> volumes;
};

// Either vector may be empty; disks carry their volumes inside them rather than here.
struct SOibAuxData {
    CUuid objectId;
    CUuid oibId;
    std::vector<SOibFileBackupDetails> fileLevelBackups;
    std::vector<SOibDiskDetails> disks;
};

}  // namespace agentclientlib
