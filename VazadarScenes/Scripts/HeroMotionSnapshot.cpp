#include "VazadarScenes/Scripts/HeroMotionSnapshot.hpp"

#include <string>

#include "VazadarScenes/Scripts/DemoSessionRow.hpp"

namespace vazadar {

SessionSnapshot heroMotionSnapshot(const HeroMotionTimeline::Session& row, int64_t slot) {
    // The built-in timeline holds only valid statuses; anything else shows as an empty key.
    const auto activity = fromString<SessionActivity>(row.status).value_or(SessionActivity::empty);
    return DemoSessionRow{
        .id = "m" + std::to_string(row.index),
        .agent = AgentKind(row.agent),
        .title = row.title,
        .activity = activity,
        .since = static_cast<double>(row.sinceMs) / 1000,
        .toolLabel = row.toolLabel,
        .statusDetail = row.detail,
        .messageText = row.message,
        .slot = slot,
    }
        .snapshot();
}

}  // namespace vazadar
