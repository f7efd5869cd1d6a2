#pragma once
// What the native Codex decision route asks of the tracker. Every call runs on the tracker's
// state queue.
#include <memory>
#include <string>
#include <vector>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Tracker/RequestHolder.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"

namespace vazadar {

class CodexDecisionHost {
public:
    virtual ~CodexDecisionHost() = default;
    // Codex runs and the keypad decides its requests through Codex's own channel.
    virtual bool codexDecisionsOn() const = 0;
    // The running source that holds requests of `holder`, if any.
    virtual std::shared_ptr<TrackerSource> holder(RequestHolder holder) const = 0;
    virtual Date decisionNow() const = 0;
    virtual bool isRemoteHostDown(const std::string& host) const = 0;
    // The list published last.
    virtual const std::vector<SessionSnapshot>& lastPublished() const = 0;
};

}  // namespace vazadar
