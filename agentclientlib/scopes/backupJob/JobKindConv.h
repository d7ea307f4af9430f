#pragma once

// The frame that the file-level and volume-level job conversions share: the record of
// the job's kind, its common part through the common job data conversion, then the
// kind's own members.

#include <memory>

#include "scopes/backupJob/BackupJobDataConv.h"

namespace agentclientlib::internal {

// A null wire object gives an empty pointer; the common part is read first, so its
// failures come before those of the kind's own members.
template <class R, class D, class ReadOwn>
std::shared_ptr<R> JobFromDto(const dto::Object<D>& dto, ReadOwn readOwn) {
    if (!dto) return nullptr;
    auto data = std::make_shared<R>();  // carries the kind's job mode
    CBackupJobDataConv::FromDto(dto->commonData, *data);
    readOwn(*dto, *data);
    return data;
}

// An empty pointer gives a null wire object.
template <class D, class R, class WriteOwn>
dto::Object<D> JobToDto(const std::shared_ptr<R>& data, WriteOwn writeOwn) {
    if (!data) return nullptr;
    auto dto = std::make_shared<D>();
    dto->commonData = CBackupJobDataConv::ToDto(std::shared_ptr<SBackupJobCommonData>(data));
    writeOwn(*data, *dto);
    return dto;
}

}  // namespace agentclientlib::internal
