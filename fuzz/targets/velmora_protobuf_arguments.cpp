// The protobuf messages among the contracts' arguments, read as the service reads them (an
// array of bytes holding the serialization, alone or in a list). The first byte picks the
// message type and the form. A message that was read is written back and must read back
// equal: what the service accepts it can also send on.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/message_differencer.h>

#include "backup/SearchData.pb.h"
#include "backup/agent/AgentBackupJobConfig.pb.h"
#include "backup/agent/AgentBackupRepositoryInfo.pb.h"
#include "backup/agent/JobStartOptions.pb.h"
#include "backup/common/backup_job_configuration_info/BackupSourceInfo.pb.h"
#include "communication/contracts/marshalling.h"
#include "kcx/resizable_buffer.h"
#include "support/quiet_protobuf.h"

namespace {

using velmora::communication::contracts::Marshal;

kcx::ResizableBuffer BufferOf(const std::uint8_t* data, std::size_t size) {
    kcx::ResizableBuffer buffer(size, 0);
    buffer.Write(data, size);
    buffer.SetPosition(0);
    return buffer;
}

// A NaN read is a NaN written: equal here.
template <class M>
bool Same(const M& a, const M& b) {
    google::protobuf::util::DefaultFieldComparator comparator;
    comparator.set_treat_nan_as_equal(true);
    google::protobuf::util::MessageDifferencer differencer;
    differencer.set_field_comparator(&comparator);
    return differencer.Compare(a, b);
}
template <class M>
bool Same(const std::vector<M>& a, const std::vector<M>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!Same(a[i], b[i])) {
            return false;
        }
    }
    return true;
}
template <class M>
bool Same(const std::optional<M>& a, const std::optional<M>& b) {
    return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}

template <class T>
void ReadAndRoundTrip(kcx::ResizableBuffer& input) {
    kcx::AdvancedReader reader(input);
    T value;
    try {
        value = Marshal<T>::Read(reader);
    } catch (const std::exception&) {
        return;  // refused: nothing more to check
    }
    kcx::ResizableBuffer written(256, 0);
    kcx::AdvancedWriter writer(written);
    Marshal<T>::Write(writer, value);
    written.SetPosition(0);
    kcx::AdvancedReader again(written);
    if (!Same(Marshal<T>::Read(again), value)) {
        std::abort();
    }
}

template <class M>
void AllForms(int form, kcx::ResizableBuffer& input) {
    switch (form) {
        case 0:
            return ReadAndRoundTrip<M>(input);
        case 1:
            return ReadAndRoundTrip<std::optional<M>>(input);
        default:
            return ReadAndRoundTrip<std::vector<M>>(input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    kcx::ResizableBuffer input = BufferOf(data + 1, size - 1);
    const int form = data[0] % 3;
    switch ((data[0] / 3) % 6) {
        case 0:
            AllForms<agent::DTO::Backup::AgentBackupJobConfig>(form, input);
            break;
        case 1:
            AllForms<agent::DTO::Backup::JobStartOptions>(form, input);
            break;
        case 2:
            AllForms<agent::DTO::Backup::BackupSourceInfoVolume>(form, input);
            break;
        case 3:
            AllForms<agent::DTO::Backup::BackupRepositoryInfo>(form, input);
            break;
        case 4:
            AllForms<agent::DTO::Backup::CloudServiceProviderInfo>(form, input);
            break;
        default:
            AllForms<agent::DTO::FLR::IndexSearchRequest>(form, input);
            break;
    }
    return 0;
}
