#include "Vazadar/VazadarApp/Services/Client/AcceptedWorkProjection.hpp"

#include "Vazadar/VazadarApp/Services/Client/ProjectionMembers.hpp"

namespace vazadar {

std::optional<AcceptedWorkProjection> AcceptedWorkProjection::decode(const JSONValue& json) {
    if (!json.objectValue()) return std::nullopt;
    auto running = ProjectionMembers::integer(json, "running");
    auto queued = ProjectionMembers::integer(json, "queued");
    auto deliveries = ProjectionMembers::integer(json, "deliveries");
    auto indexing = ProjectionMembers::integer(json, "indexing");
    if (!running || !queued || !deliveries || !indexing) return std::nullopt;
    return AcceptedWorkProjection{*running, *queued, *deliveries, *indexing};
}

bool AcceptedWorkProjection::isIdle() const {
    for (const auto& count : {running, queued, deliveries, indexing})
        if (count && *count > 0) return false;
    return true;
}

}  // namespace vazadar
