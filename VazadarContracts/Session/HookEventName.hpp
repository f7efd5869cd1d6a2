#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

// The name of a hook event exactly as agents spell it ("PreToolUse"). Any text is a name.
struct HookEventName {
    std::string rawValue{};

    HookEventName() = default;
    HookEventName(std::string raw) : rawValue(std::move(raw)) {}
    HookEventName(std::string_view raw) : rawValue(raw) {}
    HookEventName(const char* raw) : rawValue(raw) {}

    static const HookEventName sessionStart;
    static const HookEventName userPromptSubmit;
    static const HookEventName preToolUse;
    static const HookEventName postToolUse;
    static const HookEventName postToolUseFailure;
    static const HookEventName postToolBatch;
    static const HookEventName permissionRequest;
    static const HookEventName permissionDenied;
    static const HookEventName notification;
    static const HookEventName messageDisplay;
    static const HookEventName subagentStart;
    static const HookEventName subagentStop;
    static const HookEventName preCompact;
    static const HookEventName postCompact;
    static const HookEventName stop;
    static const HookEventName stopFailure;
    static const HookEventName elicitation;
    static const HookEventName sessionEnd;
    static const HookEventName interrupt;
    // The hook server's self-test call; never agent activity.
    static const HookEventName vazadarPing;

    // The 18 events the Claude Code integration installs hooks for.
    static const std::vector<HookEventName>& claudeCodeEvents();
    // The 12 events the Codex integrations install hooks for.
    static const std::vector<HookEventName>& codexEvents();

    const std::string& description() const { return rawValue; }

    bool operator==(const HookEventName&) const = default;
    // Found only by argument-dependent lookup, so texts are not hashed as names.
    friend void hashInto(Hasher& h, const HookEventName& name) { h.combine(name.rawValue); }
};

DecodeResult<HookEventName> fromJSON(const JSONIn& in, JSONTag<HookEventName>);
JSON toJSON(const HookEventName& name);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::HookEventName);
