// Bodies of the backup agent read through the data-object layer. The first byte picks the
// reader: a job record, a list of job records, an error answer, an event message, a backup
// record; the rest is the JSON text. A record or list that was read is written back and must read back to the same
// text: what the library accepts it can also send on.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "agentclientlib/log/Logger.h"
#include "internal/RestServerError.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/backup/BackupDtos.h"
#include "scopes/backupJob/fileLevel/FileLevelBackupJobDtos.h"
#include "scopes/events/EventDtos.h"

namespace {

namespace dto = agentclientlib::internal::dto;

// The error answer is logged as the client logs it; the lines themselves go nowhere.
class CDiscardingLogWriter : public agentclientlib::ILogWriter {
protected:
    void WriteOutputMsgImpl(agentclientlib::ELogLevel, const std::string&) override {}
};

const agentclientlib::CLogger& Logger() {
    static const agentclientlib::CLogger logger(std::make_shared<CDiscardingLogWriter>());
    return logger;
}

template <class W>
void ReadAndRoundTrip(std::string_view text) {
    W value;
    try {
        value = dto::Deserialize<W>(text);
    } catch (const dto::ParsingError&) {
        return;
    }
    const std::string written = dto::Serialize(value);
    if (dto::Serialize(dto::Deserialize<W>(written)) != written) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
        case 0:
            ReadAndRoundTrip<dto::Object<dto::CFileLevelBackupJobDataDto>>(text);
            break;
        case 1:
            ReadAndRoundTrip<dto::Vector<dto::Object<dto::CFileLevelBackupJobDataDto>>>(text);
            break;
        case 4:
            ReadAndRoundTrip<dto::Object<dto::CBackupDto>>(text);
            break;
        case 2: {
            const auto error = agentclientlib::internal::MakeRestServerError(
                400 + data[0] % 200, std::string(text), {std::string(text.substr(0, data[0] % 4))}, &Logger());
            (void)error.what();
            break;
        }
        case 3:
            try {
                (void)agentclientlib::internal::CEventDataConv::FromDto(
                    dto::Deserialize<dto::Object<dto::CEventDto>>(text));
            } catch (const std::exception&) {
            }
            break;
    }
    return 0;
}
