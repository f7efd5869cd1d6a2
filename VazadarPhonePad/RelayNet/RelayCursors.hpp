#pragma once
// The highest relay sequence delivered per route, in memory for the client's life, and the
// cursor object its resume messages and polls carry. Not locked: the client holds its lock.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

class RelayRouteStore;

class RelayCursors {
public:
    // The entry becomes the larger of itself (0 when absent) and `seq`.
    void update(std::string_view routeText, int64_t seq);
    int64_t at(std::string_view routeText) const;
    // Every authorised active route by its id text, with its cursor or 0.
    JSON resumeObject(const RelayRouteStore& store) const;

private:
    std::map<std::string, int64_t, std::less<>> cursors_;
};

}  // namespace vazadar
