#pragma once
// Which Codex threads the desktop bus follows, and the host ids it knows them by: the threads
// the desktop app started that are pending, working or recent, on this computer or on a
// connected SSH host, at most 64, each thread id at most once.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopBusSource.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"

namespace vazadar {

inline constexpr size_t maxDesktopTargets = 64;

// "remote-ssh-discovered:" + the alias percent-encoded, keeping only the characters
// encodeURIComponent keeps.
std::string remoteDesktopHostID(std::string_view alias);
// "local" stays "local"; any other host is an SSH alias.
std::string desktopHostID(std::string_view host);

// Targets in priority order: pending threads first, then the most recent.
std::vector<CodexDesktopBusSource::ThreadTarget> desktopThreadTargets(
    const std::vector<CodexThreadState>& local, const std::vector<std::pair<std::string, CodexThreadState>>& remote,
    const std::set<std::string>& pendingIDs, Date now, double window);

// The states whose thread is a target on the state's own host.
std::map<std::string, CodexDesktopBusSource::ThreadState> statesMatchingTargets(
    const std::map<std::string, CodexDesktopBusSource::ThreadState>& states, const std::map<std::string, std::string>& targets);

}  // namespace vazadar
