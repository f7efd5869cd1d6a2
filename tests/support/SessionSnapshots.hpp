#pragma once
// Small session snapshots for the pad model and layout tests; the title is "title <id>".
#include <cstdint>
#include <string>

#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar::testing {

inline SessionSnapshot session(std::string id, int64_t slot, SessionActivity activity = SessionActivity::idle,
                               std::string host = "local", AgentKind agent = AgentKind::claudeCode) {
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
