#pragma once
// The text of the hub key and of the summary key.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"

namespace vazadar {

struct HubAgentTotal {
    AgentKind agent;
    int64_t count = 0;
    uint32_t ink = 0;
    bool operator==(const HubAgentTotal&) const = default;
};

struct HubKeyLine {
    std::string text;
    FontRef font;
    uint32_t ink = 0;
    double x = 0;
    double base = 0;
    double maxW = 0;
};

struct HubText {
    int64_t waiting = 0;
    int64_t working = 0;
    int64_t errors = 0;
    int64_t done = 0;
    std::optional<std::string> firstWaitingName;
    std::vector<HubAgentTotal> agents;

    bool operator==(const HubText&) const = default;

    // The four lines of the hub key in drawing order.
    std::array<HubKeyLine, 4> keyLines(const FontSet& fonts, const PaletteSet& palette) const;
};

struct SummaryText {
    std::string title;
    uint32_t titleInk = 0;
    std::string count;
    std::optional<std::string> page;
    bool isRemote = false;
    bool operator==(const SummaryText&) const = default;
};

// hubSmall, hubTight or hubCount, whichever first fits maxWidth - 1; else hubFloor.
const FontRef& fitHubFont(const std::string& text, const FontSet& fonts, double maxWidth);

void hashInto(Hasher& h, const HubAgentTotal& total);
void hashInto(Hasher& h, const HubText& text);
void hashInto(Hasher& h, const SummaryText& text);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::HubAgentTotal);
VAZADAR_STD_HASH(vazadar::HubText);
VAZADAR_STD_HASH(vazadar::SummaryText);
