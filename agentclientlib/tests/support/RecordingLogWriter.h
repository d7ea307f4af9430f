/*
 * Collects log records in memory for tests. The protected write override appends under a mutex,
 * and every reader works on a copy taken by Lines(), so the counting helpers never hold the lock
 * while they search.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "agentclientlib/log/Logger.h"

namespace agentclientlib::testing {

// Keeps every log message; safe to read while other threads log.
class CRecordingLogWriter : public ILogWriter {
public:
    struct SLine {
        ELogLevel level;
        std::string text;
    };

    std::vector<SLine> Lines() const {
        std::lock_guard lock(m_mutex);
        // Returned by value so the caller can iterate while other threads keep logging.
        return m_lines;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& l : Lines()) out.push_back(l.text);
        return out;
    }
    // Lines that contain the fragment.
    std::size_t Count(const std::string& fragment) const {
        const auto lines = Lines();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const SLine& l) { return l.text.find(fragment) != std::string::npos; }));
    }
    bool Contains(const std::string& fragment) const { return Count(fragment) > 0; }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

protected:
    void WriteOutputMsgImpl(ELogLevel level, const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({level, text});
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::vector<SLine> m_lines;
};

}  // namespace agentclientlib::testing
