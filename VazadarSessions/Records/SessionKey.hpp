#pragma once
#include <compare>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// The identity of an agent session: agent, host ("local" or a remote alias) and session id.
struct SessionKey {
    AgentKind agent;
    std::string host;
    std::string id;

    bool operator==(const SessionKey&) const = default;
    // By the agent's raw string, then host, then id.
    std::strong_ordering operator<=>(const SessionKey& other) const {
        if (auto c = agent.rawValue <=> other.agent.rawValue; c != 0) return c;
        if (auto c = host <=> other.host; c != 0) return c;
        return id <=> other.id;
    }
};

inline void hashInto(Hasher& h, const SessionKey& key) { h.combineAll(key.agent.rawValue, key.host, key.id); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SessionKey);
