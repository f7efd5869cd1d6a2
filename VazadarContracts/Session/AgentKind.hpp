#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

// The reverse-DNS namespace of the application's own identifiers (queues, log subsystems).
inline constexpr std::string_view kApplicationIdentifierPrefix = "com.vazadar";

// An agent's identifier: a built-in integration ("claude-code") or an outside adapter's
// reverse-DNS kind. Any text is a kind.
struct AgentKind {
    std::string rawValue{};

    AgentKind() = default;
    AgentKind(std::string raw) : rawValue(std::move(raw)) {}
    AgentKind(std::string_view raw) : rawValue(raw) {}
    AgentKind(const char* raw) : rawValue(raw) {}

    static const AgentKind claudeCode;
    static const AgentKind codex;
    static const AgentKind zcode;
    static const AgentKind antigravity;
    static const AgentKind kimiCode;
    // Not a built-in kind; nothing reads it.
    static constexpr std::string_view other = "other";

    // The five built-in kinds, in table order.
    static const std::vector<AgentKind>& builtIns();

    // "Claude Code" etc. for the built-in kinds, "Agent" for every other kind.
    std::string displayName() const;
    // True when the raw value contains a "." anywhere; not a validity test.
    bool isExternal() const { return rawValue.find('.') != std::string::npos; }
    // Whether an identifier may be used by an outside adapter.
    static bool isValidExternalKind(std::string_view identifier);

    const std::string& description() const { return rawValue; }

    bool operator==(const AgentKind&) const = default;
    // Found only by argument-dependent lookup, so texts are not hashed as kinds.
    friend void hashInto(Hasher& h, const AgentKind& kind) { h.combine(kind.rawValue); }
};

DecodeResult<AgentKind> fromJSON(const JSONIn& in, JSONTag<AgentKind>);
JSON toJSON(const AgentKind& kind);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::AgentKind);
