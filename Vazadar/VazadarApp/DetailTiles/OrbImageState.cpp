#include "Vazadar/VazadarApp/DetailTiles/OrbImageState.hpp"

namespace vazadar {

SessionSnapshot OrbImageState::snapshot() const {
    SessionSnapshot s;
    s.id = id;
    s.identityID = identityID;
    s.agent = agent;
    s.host = host;
    s.activity = activity;
    s.toolKind = toolKind;
    s.activitySince = since;
    s.title.clear();
    return s;
}

}  // namespace vazadar
