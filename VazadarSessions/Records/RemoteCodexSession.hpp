#pragma once
// A Codex (or ZCode) session on a remote host, known only from forwarded hook events and
// "VazadarRollout" lines.
#include <set>
#include <string>

#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/DerivedActivity.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"

namespace vazadar {

struct HookEvent;

struct RemoteCodexSession {
    CodexThreadState thread;
    Date lastEventAt;
    SessionActivity activity = SessionActivity::idle;
    Date activitySince;
    bool sawStart = false;
    bool sawRollout = false;

    RemoteCodexSession() = default;
    // A session first seen at `at`: a thread for the id, times `at`, idle, no flags.
    RemoteCodexSession(const std::string& sessionID, Date at)
        : thread(sessionID, at), lastEventAt(at), activitySince(at) {}

    bool operator==(const RemoteCodexSession&) const = default;

    void apply(const HookEvent& event);
    DerivedActivity presentedActivity(Date now, bool hostDisconnected, const SessionTimings& timings,
                                      bool includeHookPermission) const;
};

// Hook names remote sessions accept, by agent.
const std::set<std::string>& remoteCodexHookNames();
const std::set<std::string>& remoteZCodeHookNames();

// The sanitised envelope of a "VazadarRollout" body, or an empty object when it is refused.
JSONValue parseCodexRolloutLine(const JSONValue& body);

// Any JSON value as readable text.
std::string jsonPlainText(const JSONValue& value);

}  // namespace vazadar
