#pragma once
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct HookEvent;
struct HookEventName;
struct SessionRecord;
class JSONValue;

// Folds a decoded hook event into a session record: the host fields, then the turn state
// the event names. Events of a subagent go to SubagentEventApplier.
class SessionHookApplier {
public:
    explicit SessionHookApplier(SessionRecord& record) : record_(record) {}

    void apply(const HookEvent& event);

    // Whether the tool asks the user (AskUserQuestion and the like).
    static bool isInteractiveTool(const std::optional<std::string>& name);
    // PostToolUse, PostToolUseFailure and PermissionDenied: events that end a tool call.
    static bool endsTool(const HookEventName& name);

private:
    void noteHost(const JSONValue& p);
    void noteTitle(const JSONValue& p);
    void applyTurnEvent(const HookEvent& event);
    void startSession(const JSONValue& p, Date at);
    void submitPrompt(Date at);
    void endTool(const HookEventName& name, const JSONValue& p);
    void requestDecision(const JSONValue& p, Date at);
    void notify(const JSONValue& p, Date at);
    void elicit(const JSONValue& p, Date at);
    void stop(const JSONValue& p, Date at);
    void failStop(const JSONValue& p, Date at);

    SessionRecord& record_;
};

}  // namespace vazadar
