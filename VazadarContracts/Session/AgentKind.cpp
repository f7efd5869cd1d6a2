#include "VazadarContracts/Session/AgentKind.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

const AgentKind AgentKind::claudeCode{"claude-code"};
const AgentKind AgentKind::codex{"codex"};
const AgentKind AgentKind::zcode{"zcode"};
const AgentKind AgentKind::antigravity{"antigravity"};
const AgentKind AgentKind::kimiCode{"kimi-code"};

const std::vector<AgentKind>& AgentKind::builtIns() {
    static const std::vector<AgentKind> kinds{"claude-code", "codex", "zcode", "antigravity", "kimi-code"};
    return kinds;
}

std::string AgentKind::displayName() const {
    if (rawValue == "claude-code") return "Claude Code";
    if (rawValue == "codex") return "Codex";
    if (rawValue == "zcode") return "ZCode";
    if (rawValue == "antigravity") return "Antigravity";
    if (rawValue == "kimi-code") return "Kimi Code";
    return "Agent";
}

namespace {

bool isLabelCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Matches ^[a-z0-9]+(-[a-z0-9]+)*(\.[a-z0-9]+(-[a-z0-9]+)*)+$ over the whole text: labels of
// lower-case letters and digits with single inner hyphens, two or more labels joined by
// single dots.
bool matchesExternalKindPattern(std::string_view text) {
    size_t labels = 0;
    size_t i = 0;
    while (true) {
        // One label: runs of [a-z0-9] separated by single '-'.
        if (i >= text.size() || !isLabelCharacter(text[i])) return false;
        while (i < text.size() && isLabelCharacter(text[i])) ++i;
        while (i < text.size() && text[i] == '-') {
            ++i;
            if (i >= text.size() || !isLabelCharacter(text[i])) return false;
            while (i < text.size() && isLabelCharacter(text[i])) ++i;
        }
        ++labels;
        if (i == text.size()) return labels >= 2;
        if (text[i] != '.') return false;
        ++i;
    }
}

}  // namespace

bool AgentKind::isValidExternalKind(std::string_view identifier) {
    if (identifier.size() < 3 || identifier.size() > 64) return false;
    std::string reserved = std::string(kApplicationIdentifierPrefix) + ".";
    if (identifier.starts_with(reserved)) return false;
    return matchesExternalKindPattern(identifier);
}

DecodeResult<AgentKind> fromJSON(const JSONIn& in, JSONTag<AgentKind>) {
    auto s = in.string();
    if (!s) return std::unexpected(s.error());
    return AgentKind(std::move(*s));
}

JSON toJSON(const AgentKind& kind) { return JSON(kind.rawValue); }

}  // namespace vazadar
