#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/FileInfo.pb.h"
#include "backup/RestoreTask.pb.h"
#include "backup/SearchData.pb.h"
#include "common/types/guid.h"
#include "communication/contracts/contract_methods.h"
#include "communication/contracts/marshalling.h"

// name, result, (arguments)
#define VELMORA_IFLRSCOPE_METHODS(METHOD)                                                                              \
    METHOD(MountOib, std::optional<::common::Guid>, (::common::Guid /*oibId*/))                                        \
    METHOD(FindMounter, std::optional<::common::Guid>, (::common::Guid /*mounterId*/))                                 \
    METHOD(GetOibId, ::common::Guid, (::common::Guid /*mounterId*/))                                                   \
    METHOD(GetFileInfo, ::agent::DTO::FLR::FlrFileInfo, (::common::Guid /*mounterId*/, const std::string& /*path*/))   \
    METHOD(ListDirectory, std::vector<::agent::DTO::FLR::FlrShortFileInfo>,                                            \
           (::common::Guid /*mounterId*/, const std::string& /*path*/))                                                \
    METHOD(CreateFileReader, std::optional<::common::Guid>,                                                            \
           (::common::Guid /*mounterId*/, const std::string& /*path*/))                                                \
    METHOD(CreateRestoreTaskWithDefaultRequest, std::optional<::common::Guid>,                                         \
           (::common::Guid /*mounterId*/, const std::vector<std::string>& /*sourcePaths*/,                             \
            const std::string& /*targetDir*/, bool /*overwriteExisting*/, const std::string& /*postfixForExisting*/))  \
    METHOD(IsAlive, bool, (::common::Guid /*mounterId*/))                                                              \
    METHOD(IsReleased, bool, (::common::Guid /*mounterId*/))                                                           \
    METHOD(Release, void, (::common::Guid /*mounterId*/))                                                              \
    METHOD(GetRestoreTaskStats, ::agent::DTO::FLR::FlrRestoreTaskStats,                                                \
           (::common::Guid /*mounterId*/, ::common::Guid /*taskId*/, std::uint64_t /*usn*/, std::uint32_t /*waitMs*/)) \
    METHOD(GetRestoreTaskErrors, std::vector<::agent::DTO::FLR::FlrRestoreTaskError>,                                  \
           (::common::Guid /*mounterId*/, ::common::Guid /*taskId*/))                                                  \
    METHOD(AbortRestoreTask, void, (::common::Guid /*mounterId*/, ::common::Guid /*taskId*/))                          \
    METHOD(                                                                                                            \
        FileReaderRead, std::vector<unsigned char>,                                                                    \
        (::common::Guid /*mounterId*/, ::common::Guid /*readerId*/, std::uint64_t /*offset*/, std::uint64_t /*size*/)) \
    METHOD(FileReaderGetSize, std::uint64_t, (::common::Guid /*mounterId*/, ::common::Guid /*readerId*/))              \
    METHOD(FileReaderIsOpened, bool, (::common::Guid /*mounterId*/, ::common::Guid /*readerId*/))                      \
    METHOD(CloseFileReader, void, (::common::Guid /*mounterId*/, ::common::Guid /*readerId*/))                         \
    METHOD(StartIndexSearch, std::optional<::common::Guid>,                                                            \
           (const ::agent::DTO::FLR::IndexSearchRequest& /*request*/))                                                 \
    METHOD(GetNextPage, std::vector<::agent::DTO::FLR::FileSearchResult>,                                              \
           (::common::Guid /*searchId*/, std::uint32_t /*maxResults*/))                                                \
    METHOD(SearchIsActive, bool, (::common::Guid /*searchId*/))                                                        \
    METHOD(CancelSearch, void, (::common::Guid /*searchId*/))

namespace velmora::communication::contracts {

// File-level restore: mount, browse, read files, restore tasks, index search.
VELMORA_CONTRACT_INTERFACE(IFlrScope, VELMORA_IFLRSCOPE_METHODS)

// A file-level restore scope that can also write a file block's bytes straight where the
// answer is built (a block is megabytes): FileReaderRead is then served by this instead.
class IFlrBlockReader {
public:
    // The bytes FileReaderRead would return, written into the room `place` gives (asked once
    // for the most, before any byte); returns how many were written.
    virtual std::size_t FileReaderReadInto(::common::Guid mounterId, ::common::Guid readerId, std::uint64_t offset,
                                           std::uint64_t size, const ByteRoom& place) = 0;

protected:
    ~IFlrBlockReader() = default;
};

}  // namespace velmora::communication::contracts
