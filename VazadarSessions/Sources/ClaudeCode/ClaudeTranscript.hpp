#pragma once
// Records of Claude Code transcripts (JSON Lines, newest line last).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar::ClaudeTranscript {

struct ToolUse {
    std::string id;
    std::string name;
    bool operator==(const ToolUse&) const = default;
};

struct AssistantRecord {
    std::string id;                          // "tx:" + record key
    std::optional<std::string> text;         // answer text, trimmed
    std::optional<std::string> visibleText;  // text, else thinking text
    std::vector<ToolUse> toolUses;
    std::optional<std::string> stopReason;

    bool operator==(const AssistantRecord&) const = default;

    // One line without its line feed. `onCandidate` runs once when the line passes the
    // byte pre-test, before any JSON is decoded.
    static std::optional<AssistantRecord> fromLine(std::string_view line, const std::function<void()>& onCandidate = {});
};

struct AssistantText {
    std::string id;
    std::string text;
    bool operator==(const AssistantText&) const = default;
};

struct Snapshot {
    std::optional<AssistantText> assistant;
    std::optional<std::string> customTitle;
    std::optional<std::string> aiTitle;
    bool operator==(const Snapshot&) const = default;
};

// Outcome of a title rule on one line.
struct TitleMatch {
    bool passedPreTest = false;  // the caller counts the line
    bool isRecord = false;       // a record of that kind was found
    std::optional<std::string> title;
    bool operator==(const TitleMatch&) const = default;
};

TitleMatch customTitleRecord(std::string_view line);
TitleMatch aiTitleRecord(std::string_view line);

}  // namespace vazadar::ClaudeTranscript
