#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptTail.hpp"

#include <cstring>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"

namespace vazadar::ClaudeTranscript {

std::optional<std::vector<std::string>> tailLines(const std::filesystem::path& file, int64_t maxBytes) {
    auto handle = openRegularFileForReading(file);
    if (!handle) return std::nullopt;
    auto size = handle->seekToEnd();
    if (!size) return std::nullopt;
    std::vector<std::string> lines;
    if (maxBytes < 1 || *size == 0) return lines;

    const uint64_t window = static_cast<uint64_t>(maxBytes);
    const uint64_t start = *size > window ? *size - window : 0;
    const size_t count = static_cast<size_t>(std::min(*size, window));
    auto data = handle->read(start, count);
    if (!data || data->empty()) return std::nullopt;

    if (data->back() != '\n') {
        size_t lastFeed = data->rfind('\n');
        if (lastFeed == std::string::npos) return lines;
        data->resize(lastFeed + 1);
    }

    const char* begin = data->data();
    const char* end = begin + data->size();
    for (const char* p = begin; p < end;) {
        const char* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!feed) feed = end;
        if (feed > p) lines.emplace_back(p, feed);
        p = feed + 1;
    }

    if (start > 0 && !lines.empty() && (*data)[0] != '\n') {
        auto before = handle->read(start - 1, 1);
        if (!before || before->size() != 1 || (*before)[0] != '\n') lines.erase(lines.begin());
    }
    return lines;
}

Snapshot snapshotFromLines(const std::vector<std::string>& lines, int64_t& parsedLines) {
    Snapshot snapshot;
    bool assistantOpen = true;
    bool customOpen = true;
    bool aiOpen = true;
    auto countCandidate = [&parsedLines] { ++parsedLines; };
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::string& line = *it;
        if (assistantOpen) {
            auto record = AssistantRecord::fromLine(line, countCandidate);
            if (record && record->visibleText) {
                snapshot.assistant = AssistantText{record->id, tailTruncatedToUTF8Bytes(*record->visibleText, assistantTextLimitBytes)};
                assistantOpen = false;
            }
        }
        if (customOpen) {
            auto match = customTitleRecord(line);
            if (match.passedPreTest) ++parsedLines;
            if (match.isRecord) {
                snapshot.customTitle = match.title;
                customOpen = false;
            }
        }
        if (aiOpen) {
            auto match = aiTitleRecord(line);
            if (match.passedPreTest) ++parsedLines;
            if (match.isRecord) {
                snapshot.aiTitle = match.title;
                aiOpen = false;
            }
        }
        if (!assistantOpen && !customOpen && !aiOpen) break;
    }
    return snapshot;
}

}  // namespace vazadar::ClaudeTranscript
