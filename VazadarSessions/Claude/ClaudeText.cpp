#include "Claude/ClaudeText.hpp"

#include "Unicode.hpp"

namespace vazadar::ClaudeTranscript {

std::string tailTruncatedToUTF8Bytes(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    const std::string ellipsis = "\u2026";
    if (limit < ellipsis.size()) return {};
    size_t budget = limit - ellipsis.size();
    auto clusters = unicode::graphemeClusters(text);
    size_t used = 0;
    size_t first = clusters.size();
    while (first > 0 && used + clusters[first - 1].size() <= budget) {
        used += clusters[first - 1].size();
        --first;
    }
    std::string out = ellipsis;
    out.append(text.substr(text.size() - used));
    return out;
}

std::string singleLine(std::string_view text, size_t limit) {
    std::u32string scalars = unicode::decodeUTF8(text);
    std::string folded;
    bool pendingSpace = false;
    for (char32_t c : scalars) {
        if (unicode::isWhitespaceOrNewline(c)) {
            pendingSpace = !folded.empty();
            continue;
        }
        if (pendingSpace) folded += ' ';
        pendingSpace = false;
        unicode::appendUTF8(folded, c);
    }
    auto clusters = unicode::graphemeClusters(folded);
    if (clusters.size() <= limit) return folded;
    std::string out;
    for (size_t i = 0; i + 1 < limit; ++i) out.append(clusters[i]);
    out += "\u2026";
    return out;
}

}  // namespace vazadar::ClaudeTranscript
