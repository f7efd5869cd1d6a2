#pragma once
// Selections of the tracker's maps by session key and work state: a remote host's Codex
// sessions, the working ones among them, and everything but one agent's keys. Each returns a
// new map with a subset of the entries, unchanged.
#include <map>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarSessions/Records/RemoteCodexSession.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"

namespace vazadar {

using RemoteCodexSessions = std::map<SessionKey, RemoteCodexSession>;

// Entries of agent codex whose host is the alias.
RemoteCodexSessions remoteCodexSessions(const RemoteCodexSessions& sessions, const std::string& alias);
// Entries whose thread has an open turn, an open tool or a pending hook permission.
RemoteCodexSessions workingRemoteCodexSessions(const RemoteCodexSessions& sessions);

// Entries whose key's agent is not `agent`.
template <class Value>
std::map<SessionKey, Value> removingAgent(const AgentKind& agent, const std::map<SessionKey, Value>& from) {
    std::map<SessionKey, Value> kept;
    for (const auto& [key, value] : from)
        if (key.agent != agent) kept.emplace_hint(kept.end(), key, value);
    return kept;
}

}  // namespace vazadar
