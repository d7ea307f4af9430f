#pragma once

// An spdlog sink that keeps the records written to it, level and text, until they are taken.

#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/sinks/base_sink.h>

namespace project_common::testing {

struct Record {
    int level = 0;
    std::string text;  // "{category}.{function}: {message}"

    friend bool operator==(const Record&, const Record&) = default;
    friend void PrintTo(const Record& record, std::ostream* out) {
        *out << record.level << " \"" << record.text << '"';
    }
};

class RecordingSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Record> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(records_, {});
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        records_.push_back(
            {static_cast<int>(message.level), std::string(message.payload.data(), message.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<Record> records_;
};

}  // namespace project_common::testing
