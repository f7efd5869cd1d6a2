#include "VazadarScenes/Scripts/KeyStyleSegment.hpp"

#include <cmath>

#include "VazadarScenes/Scripts/DemoSessionRow.hpp"

namespace vazadar {

namespace {

const KeyStyleSegment& segmentAt(const std::vector<KeyStyleSegment>& segments, double g) {
    for (size_t i = segments.size(); i-- > 1;)
        if (segments[i].start <= g) return segments[i];
    return segments.front();
}

}  // namespace

std::vector<SessionSnapshot> keyStyleSessions(const std::vector<KeyStyleRow>& rows, double cycle, double t,
                                              const KeyStyleIDs& ids) {
    const double g = t - cycle * std::floor(t / cycle);
    std::vector<SessionSnapshot> out;
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const KeyStyleRow& row = rows[i];
        if (row.segments.empty()) continue;
        const KeyStyleSegment& segment = segmentAt(row.segments, g);
        out.push_back(DemoSessionRow{.id = ids.prefix + std::to_string(static_cast<int64_t>(i) + ids.firstNumber),
                                     .agent = row.agent,
                                     .title = row.title,
                                     .activity = segment.activity,
                                     .since = t - (g - segment.start),
                                     .toolLabel = segment.tool,
                                     .statusDetail = segment.detail,
                                     .messageText = segment.message,
                                     .slot = static_cast<int64_t>(i)}
                          .snapshot());
    }
    return out;
}

}  // namespace vazadar
