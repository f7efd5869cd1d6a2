#include "VazadarPhonePad/RelayNet/RelayCursors.hpp"

#include <algorithm>

#include "VazadarPhonePad/RelayNet/RelayRouteStore.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

void RelayCursors::update(std::string_view routeText, int64_t seq) {
    auto found = cursors_.find(routeText);
    if (found == cursors_.end()) cursors_.emplace(std::string(routeText), std::max<int64_t>(0, seq));
    else found->second = std::max(found->second, seq);
}

int64_t RelayCursors::at(std::string_view routeText) const {
    auto found = cursors_.find(routeText);
    return found == cursors_.end() ? 0 : found->second;
}

JSON RelayCursors::resumeObject(const RelayRouteStore& store) const {
    JSON object = JSON::object();
    for (const auto& route : store.authorizedRoutes())
        if (route.status == EnrolledRelayRoute::Status::active) object[route.id()] = at(route.id());
    return object;
}

}  // namespace vazadar
