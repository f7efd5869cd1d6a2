#include "Vazadar/VazadarApp/Services/Client/FeatureStatusProjection.hpp"

#include "Vazadar/VazadarApp/Services/Client/ProjectionMembers.hpp"

namespace vazadar {

std::optional<FeatureStatusProjection> FeatureStatusProjection::decode(const JSONValue& json) {
    if (!json.objectValue()) return std::nullopt;
    auto key = ProjectionMembers::text(json, "feature_key");
    auto toggle = ProjectionMembers::boolean(json, "toggle");
    auto effective = ProjectionMembers::boolean(json, "effective");
    auto reason = ProjectionMembers::text(json, "reason");
    auto health = ProjectionMembers::text(json, "health");
    if (!key || !toggle || !effective || !reason || !health) return std::nullopt;
    FeatureStatusProjection status{*key, *toggle, *effective, *reason, *health, std::nullopt};
    if (const JSONValue* work = json.member("accepted_work"); work && !work->isNull()) {
        status.acceptedWork = AcceptedWorkProjection::decode(*work);
        if (!status.acceptedWork) return std::nullopt;
    }
    return status;
}

}  // namespace vazadar
