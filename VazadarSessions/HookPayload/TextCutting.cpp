#include "VazadarSessions/HookPayload/TextCutting.hpp"

#include <vector>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

using namespace unicode;

namespace {
constexpr std::string_view ellipsis = "\xE2\x80\xA6";  // U+2026

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

std::string truncatedToUTF8Bytes(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    size_t budget = limit >= 3 ? limit - 3 : 0;
    size_t used = 0;
    for (auto cluster : graphemeClusters(text)) {
        if (used + cluster.size() > budget) break;
        used += cluster.size();
    }
    std::string out(text.substr(0, used));
    out += ellipsis;
    return out;
}

std::string tailTruncatedToUTF8Bytes(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    size_t budget = limit >= 3 ? limit - 3 : 0;
    auto clusters = graphemeClusters(text);
    size_t used = 0;
    for (auto it = clusters.rbegin(); it != clusters.rend(); ++it) {
        if (used + it->size() > budget) break;
        used += it->size();
    }
    std::string out(ellipsis);
    out += text.substr(text.size() - used);
    return out;
}

std::string singleLine(std::string_view text, size_t limit) {
    std::string joined;
    std::u32string scalars = decodeUTF8(text);
    bool pendingSpace = false;
    for (char32_t c : scalars) {
        if (isWhitespaceOrNewline(c)) {
            pendingSpace = !joined.empty();
            continue;
        }
        if (pendingSpace) joined += ' ';
        pendingSpace = false;
        appendUTF8(joined, c);
    }
    if (graphemeCount(joined) <= limit) return joined;
    std::string out(prefixGraphemes(joined, limit > 0 ? limit - 1 : 0));
    out += ellipsis;
    return out;
}

std::string firstLine(std::string_view text) {
    std::string_view trimmed = trimWhitespaceAndNewlines(text);
    size_t lf = trimmed.find('\n');
    return std::string(lf == std::string_view::npos ? trimmed : trimmed.substr(0, lf));
}

std::optional<std::string> validUUIDString(const JSON* value) {
    if (!value || !value->is_string()) return std::nullopt;
    const std::string& s = value->get_ref<const std::string&>();
    if (s.size() != 36) return std::nullopt;
    for (size_t i = 0; i < 36; ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !isHex(s[i])) return std::nullopt;
    }
    return s;
}

}  // namespace vazadar
