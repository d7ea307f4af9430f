#pragma once

#include <string>
#include <vector>

#include "agentclientlib/log/Logger.h"

namespace agentclientlib::testing {

// Records every message with its level and the writer's shift at the time.
class CCapturingLogWriter : public ILogWriter {
public:
    struct SLine {
        ELogLevel level;
        std::string text;
        int shift;
        bool operator==(const SLine&) const = default;
    };

    std::vector<SLine> lines;

protected:
    void WriteOutputMsgImpl(ELogLevel level, const std::string& text) override {
        lines.push_back({level, text, GetShift()});
    }
};

}  // namespace agentclientlib::testing
