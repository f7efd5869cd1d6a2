#pragma once
// What an allowed outside adapter gives for its app icon: its own 28- and 56-pixel PNGs and/or
// the desktop-file id of an installed app whose icon stands for it.
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

struct AdapterAppIcon {
    AgentKind agent;
    std::optional<std::string> png28{};
    std::optional<std::string> png56{};
    std::optional<std::string> appID{};
    bool operator==(const AdapterAppIcon&) const = default;
};

}  // namespace vazadar
