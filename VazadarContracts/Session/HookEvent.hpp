#pragma once
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

// One decoded hook call of an agent. It has no JSON form of its own; whoever stores or
// forwards it writes its payload.
struct HookEvent {
    HookEventName name{};
    std::string sessionID{};
    std::optional<std::string> agentID{};
    std::string host{};
    AgentKind agent{};
    Date receivedAt{};
    JSONValue payload{};

    bool operator==(const HookEvent&) const = default;
};

inline void hashInto(Hasher& h, const HookEvent& e) {
    h.combineAll(e.name, e.sessionID, e.agentID, e.host, e.agent, e.receivedAt, e.payload);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::HookEvent);
