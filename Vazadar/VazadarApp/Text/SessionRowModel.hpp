#pragma once
// The short texts of one session row: the activity tag, a detail line, the combined full
// detail, the age reference and whether a writing caret shows.
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct SessionRowModel {
    std::string id;  // the session's uid
    AgentKind agent;
    std::string title;
    SessionActivity activity = SessionActivity::empty;
    Date since;
    std::optional<std::string> host;  // absent for a local session
    std::string tag;
    std::string detail;
    std::string fullDetail;
    bool caret = false;

    static SessionRowModel make(const SessionSnapshot& session, Date now);

    bool operator==(const SessionRowModel&) const = default;
};

}  // namespace vazadar
