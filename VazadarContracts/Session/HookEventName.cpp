#include "VazadarContracts/Session/HookEventName.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

const HookEventName HookEventName::sessionStart{"SessionStart"};
const HookEventName HookEventName::userPromptSubmit{"UserPromptSubmit"};
const HookEventName HookEventName::preToolUse{"PreToolUse"};
const HookEventName HookEventName::postToolUse{"PostToolUse"};
const HookEventName HookEventName::postToolUseFailure{"PostToolUseFailure"};
const HookEventName HookEventName::postToolBatch{"PostToolBatch"};
const HookEventName HookEventName::permissionRequest{"PermissionRequest"};
const HookEventName HookEventName::permissionDenied{"PermissionDenied"};
const HookEventName HookEventName::notification{"Notification"};
const HookEventName HookEventName::messageDisplay{"MessageDisplay"};
const HookEventName HookEventName::subagentStart{"SubagentStart"};
const HookEventName HookEventName::subagentStop{"SubagentStop"};
const HookEventName HookEventName::preCompact{"PreCompact"};
const HookEventName HookEventName::postCompact{"PostCompact"};
const HookEventName HookEventName::stop{"Stop"};
const HookEventName HookEventName::stopFailure{"StopFailure"};
const HookEventName HookEventName::elicitation{"Elicitation"};
const HookEventName HookEventName::sessionEnd{"SessionEnd"};
const HookEventName HookEventName::interrupt{"Interrupt"};
const HookEventName HookEventName::vazadarPing{"VazadarPing"};

const std::vector<HookEventName>& HookEventName::claudeCodeEvents() {
    static const std::vector<HookEventName> names{
        "SessionStart",     "UserPromptSubmit", "PreToolUse",    "PostToolUse", "PostToolUseFailure", "PostToolBatch",
        "PermissionRequest", "PermissionDenied", "Notification", "MessageDisplay", "SubagentStart",   "SubagentStop",
        "PreCompact",       "PostCompact",      "Stop",          "StopFailure", "Elicitation",        "SessionEnd",
    };
    return names;
}

const std::vector<HookEventName>& HookEventName::codexEvents() {
    static const std::vector<HookEventName> names{
        "SessionStart", "UserPromptSubmit", "PreToolUse",   "PermissionRequest", "PostToolUse", "PreCompact",
        "PostCompact",  "SubagentStart",    "SubagentStop", "Stop",              "Interrupt",   "SessionEnd",
    };
    return names;
}

DecodeResult<HookEventName> fromJSON(const JSONIn& in, JSONTag<HookEventName>) {
    auto s = in.string();
    if (!s) return std::unexpected(s.error());
    return HookEventName(std::move(*s));
}

JSON toJSON(const HookEventName& name) { return JSON(name.rawValue); }

}  // namespace vazadar
