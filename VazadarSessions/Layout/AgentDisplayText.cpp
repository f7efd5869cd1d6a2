#include "VazadarSessions/Layout/AgentDisplayText.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::AgentDisplayText {

namespace {

struct Glyph {
    char32_t scalar;
    bool isProtected;
};

struct Fence {
    size_t length;
    std::string_view rest;
};

std::optional<Fence> fence(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && i < 3 && line[i] == ' ') ++i;
    size_t count = 0;
    while (i + count < line.size() && line[i + count] == '`') ++count;
    if (count < 3) return std::nullopt;
    return Fence{count, line.substr(i + count)};
}

bool isAlphanumeric(char32_t c) {
    if (unicode::isLetter(c) || unicode::isNumber(c)) return true;
    const int8_t category = unicode::generalCategory(c);
    return category == 6 || category == 7 || category == 8;  // Mn, Me, Mc
}

// Positions of backtick runs and the link scans of one line, computed once so that every scan
// over the line stays linear.
class LineIndex {
public:
    explicit LineIndex(std::u32string_view s) : s_(s) {
        runEnd_.assign(s.size() + 1, 0);
        for (size_t i = s.size(); i-- > 0;) {
            if (s[i] != U'`') continue;
            runEnd_[i] = (i + 1 < s.size() && s[i + 1] == U'`') ? runEnd_[i + 1] : i + 1;
        }
        for (size_t i = 0; i < s.size();) {
            if (s[i] != U'`') {
                ++i;
                continue;
            }
            runsByLength_[runEnd_[i] - i].push_back(i);
            i = runEnd_[i];
        }
    }

    // End of the backtick run starting at i (which may be a suffix of a longer run).
    size_t runEnd(size_t i) const { return runEnd_[i]; }

    // Start of the next whole run of exactly `length` backticks beginning at or after `from`.
    std::optional<size_t> closingBacktickRun(size_t from, size_t length) const {
        auto it = runsByLength_.find(length);
        if (it == runsByLength_.end()) return std::nullopt;
        auto start = std::lower_bound(it->second.begin(), it->second.end(), from);
        if (start == it->second.end()) return std::nullopt;
        return *start;
    }

    // For "[" at p: the position of its "]" and of the target's ")", when it opens a link.
    std::optional<std::pair<size_t, size_t>> linkEnd(size_t p) {
        if (!scanned_) scanLinks();
        const size_t close = textEnd_[p + 1];
        if (close == kNone || close == p + 1) return std::nullopt;
        const size_t paren = targetEnd_[close + 2];
        if (paren == kNone || paren == close + 2) return std::nullopt;
        return std::pair{close, paren};
    }

private:
    static constexpr size_t kNone = SIZE_MAX;

    // Each scan step depends only on the position, so both scans are filled right to left.
    void scanLinks() {
        scanned_ = true;
        const size_t n = s_.size();
        textEnd_.assign(n + 3, kNone);
        targetEnd_.assign(n + 3, kNone);
        for (size_t i = n; i-- > 0;) {
            const char32_t c = s_[i];
            if (c == U'\\') targetEnd_[i] = targetEnd_[std::min(i + 2, n)];
            else if (c == U'\n' || c == U'\r') targetEnd_[i] = kNone;
            else if (c == U')') targetEnd_[i] = i;
            else targetEnd_[i] = targetEnd_[i + 1];
        }
        for (size_t i = n; i-- > 0;) {
            const char32_t c = s_[i];
            if (c == U'\\') {
                textEnd_[i] = textEnd_[std::min(i + 2, n)];
            } else if (c == U'\n' || c == U'\r') {
                textEnd_[i] = kNone;
            } else if (c == U'`') {
                const size_t end = runEnd_[i];
                auto closing = closingBacktickRun(end, end - i);
                textEnd_[i] = closing ? textEnd_[*closing + (end - i)] : kNone;
            } else if (c == U']' && i + 1 < n && s_[i + 1] == U'(') {
                textEnd_[i] = i;
            } else {
                textEnd_[i] = textEnd_[i + 1];
            }
        }
    }

    std::u32string_view s_;
    std::vector<size_t> runEnd_;
    std::unordered_map<size_t, std::vector<size_t>> runsByLength_;
    bool scanned_ = false;
    std::vector<size_t> textEnd_;
    std::vector<size_t> targetEnd_;
};

void glyphs(std::u32string_view s, std::vector<Glyph>& out) {
    LineIndex index(s);
    size_t i = 0;
    while (i < s.size()) {
        const char32_t c = s[i];
        if (c == U'`') {
            const size_t end = index.runEnd(i);
            const size_t length = end - i;
            auto closing = index.closingBacktickRun(end, length);
            if (!closing) {
                for (size_t k = i; k < s.size(); ++k) out.push_back({s[k], true});
                return;
            }
            if (length == 1) {
                for (size_t k = end; k < *closing; ++k) out.push_back({s[k], true});
            } else {
                for (size_t k = i; k < *closing + length; ++k) out.push_back({s[k], true});
            }
            i = *closing + length;
            continue;
        }
        if (c == U'\\') {
            out.push_back({c, true});
            if (i + 1 < s.size()) out.push_back({s[i + 1], true});
            i += 2;
            continue;
        }
        if (c == U'[' && (i == 0 || s[i - 1] != U'!')) {
            if (auto link = index.linkEnd(i)) {
                glyphs(s.substr(i + 1, link->first - i - 1), out);
                i = link->second + 1;
                continue;
            }
        }
        out.push_back({c, false});
        ++i;
    }
}

void removeEmphasis(std::vector<Glyph>& g, char32_t delimiter, size_t width) {
    const size_t n = g.size();
    std::vector<bool> removed(n, false);
    constexpr size_t kNoOpener = SIZE_MAX;
    size_t opener = kNoOpener;
    auto isDelimiter = [&](size_t k) { return !g[k].isProtected && g[k].scalar == delimiter; };
    auto wordish = [&](size_t k) { return g[k].scalar == U'_' || isAlphanumeric(g[k].scalar); };
    auto blank = [&](size_t k) { return unicode::isWhitespaceOrNewline(g[k].scalar); };
    size_t i = 0;
    while (i < n) {
        if (!isDelimiter(i)) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < n && isDelimiter(e)) ++e;
        const size_t length = e - i;
        if (length != width && !(width == 1 && length == 3)) {
            i = e;
            continue;
        }
        if (opener != kNoOpener) {
            const size_t u = opener;
            if (u + 1 < i && !blank(u + 1) && !blank(i - 1) && (e == n || !wordish(e))) {
                for (size_t k = 0; k < width; ++k) {
                    removed[u + k] = true;
                    removed[i + k] = true;
                }
                opener = kNoOpener;
                i = e;
                continue;
            }
        }
        const bool canOpen = !((i > 0 && wordish(i - 1)) || e == n || blank(e));
        if (canOpen) opener = (width == 1 && length == 3) ? e - 1 : i;
        i = e;
    }
    size_t w = 0;
    for (size_t k = 0; k < n; ++k)
        if (!removed[k]) g[w++] = g[k];
    g.resize(w);
}

bool needsWork(std::string_view line) {
    if (line.starts_with('>') || line.starts_with('#')) return true;
    return line.find_first_of("*_`[\\") != std::string_view::npos;
}

}  // namespace

std::string plainLine(std::string_view line) {
    if (!needsWork(line)) return std::string(line);
    std::u32string s = unicode::decodeUTF8(line);
    size_t start = 0;
    for (;;) {
        std::u32string_view rest(s.data() + start, s.size() - start);
        if (rest.size() >= 2 && rest[0] == U'>' && rest[1] == U' ') {
            start += 2;
            continue;
        }
        size_t hashes = 0;
        while (hashes < rest.size() && rest[hashes] == U'#') ++hashes;
        if (hashes >= 1 && hashes <= 6 && hashes < rest.size() && rest[hashes] == U' ') {
            start += hashes + 1;
            continue;
        }
        break;
    }
    std::vector<Glyph> g;
    g.reserve(s.size() - start);
    glyphs(std::u32string_view(s.data() + start, s.size() - start), g);
    removeEmphasis(g, U'*', 1);
    removeEmphasis(g, U'_', 1);
    removeEmphasis(g, U'*', 2);
    removeEmphasis(g, U'_', 2);
    std::string out;
    out.reserve(line.size());
    for (const Glyph& glyph : g) unicode::appendUTF8(out, glyph.scalar);
    return out;
}

std::string plainText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::optional<size_t> openFence;
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (!first) out += '\n';
        first = false;
        if (!openFence) {
            auto f = fence(line);
            if (f && f->rest.find('`') == std::string_view::npos) {
                openFence = f->length;
                out.append(line);
            } else {
                out += plainLine(line);
            }
        } else {
            out.append(line);
            auto f = fence(line);
            if (f && f->length >= *openFence && unicode::trimWhitespaceAndNewlines(f->rest).empty()) openFence.reset();
        }
        start = end + 1;
    }
    return out;
}

std::vector<SessionSnapshot> displaySnapshots(std::span<const SessionSnapshot> snapshots) {
    std::vector<SessionSnapshot> out(snapshots.begin(), snapshots.end());
    for (auto& s : out) {
        if (s.messageText) s.messageText = plainText(*s.messageText);
        for (auto& sub : s.subagents)
            if (sub.messageText) sub.messageText = plainText(*sub.messageText);
    }
    return out;
}

}  // namespace vazadar::AgentDisplayText
