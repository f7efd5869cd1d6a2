#include "VazadarSessions/Layout/SessionRenderOrder.hpp"

namespace vazadar {

std::vector<SessionSnapshot> SessionRenderOrder::apply(std::span<const SessionSnapshot> sessions, Date now) {
    const auto slots = order.order(sessions, now, Date::distantPast(), ReorderOn::turns);
    std::vector<SessionSnapshot> out(sessions.begin(), sessions.end());
    for (auto& s : out) {
        auto it = slots.find(GridSessionOrder::key(s));
        if (it != slots.end()) s.slot = it->second;
    }
    return out;
}

}  // namespace vazadar
