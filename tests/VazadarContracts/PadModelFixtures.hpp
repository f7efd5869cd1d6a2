#pragma once
// Small session snapshots for the pad model tests.
#include <string>

#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar::testing {

inline SessionSnapshot session(std::string id, int64_t slot, SessionActivity activity, AgentKind agent = AgentKind::claudeCode,
                               std::string host = "local") {
    SessionSnapshot s;
    s.id = std::move(id);
    s.agent = std::move(agent);
    s.host = std::move(host);
    s.title = "title " + s.id;
    s.activity = activity;
    s.slot = slot;
    return s;
}

}  // namespace vazadar::testing
