#pragma once
// Lines of Claude Code transcripts (JSONL records) for the reader and tracker tests.
#include <cstddef>
#include <string>
#include <string_view>

namespace vazadar::testing {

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
