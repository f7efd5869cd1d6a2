#pragma once
// Temp folders and JSONL files for the Claude reader tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

// Sets the modification time to `unixSeconds` (whole seconds plus nanoseconds).
inline void setModificationTime(const std::filesystem::path& path, double unixSeconds) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[1].tv_nsec = static_cast<long>((unixSeconds - static_cast<double>(times[1].tv_sec)) * 1e9);
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline double unixNow() {
    struct timeval tv {};
    ::gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// A complete assistant record line (with its line feed).
inline std::string assistantLine(std::string_view uuid, std::string_view text, std::string_view stopReason = "end_turn",
                                 std::string_view toolUse = {}) {
    std::string content = "[";
    if (!text.empty()) content += R"({"type":"text","text":")" + std::string(text) + R"("})";
    if (!toolUse.empty()) {
        if (content.size() > 1) content += ",";
        content += R"({"type":"tool_use","id":")" + std::string(toolUse) + R"(_id","name":")" + std::string(toolUse) + R"(","input":{}})";
    }
    content += "]";
    return R"({"type":"assistant","uuid":")" + std::string(uuid) + R"(","message":{"role":"assistant","content":)" + content +
           R"(,"stop_reason":")" + std::string(stopReason) + "\"}}\n";
}

inline std::string userTextLine(std::string_view text) {
    return R"({"type":"user","message":{"role":"user","content":")" + std::string(text) + "\"}}\n";
}

inline std::string userToolResultLine(bool toolEndsTurn) {
    std::string line = R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":"ok"}]})";
    if (toolEndsTurn) line += R"(,"toolEndsTurn":true)";
    return line + "}\n";
}

// A JSON line of filler that no rule matches, padded to exactly `bytes` bytes with its line feed.
inline std::string fillerLine(size_t bytes) {
    std::string head = R"({"type":"progress","pad":")";
    std::string tail = "\"}\n";
    if (bytes < head.size() + tail.size()) return std::string(bytes - 1, ' ') + "\n";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

}  // namespace vazadar::testing
