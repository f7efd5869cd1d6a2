#pragma once
// The text and marks of hub, summary, topic and notice keys, and the approval wash.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Text/HubText.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"
#include "VazadarContracts/Topics/TopicKey.hpp"

namespace vazadar {

struct HubAgentPip {
    std::string label;
    uint32_t ink = 0;
    bool showsDot = true;
    bool operator==(const HubAgentPip&) const = default;
};

std::vector<HubAgentPip> hubAgentPips(const HubText& hub);

void drawHubKeyText(const HubText& hub, Canvas& canvas, const FontSet& fonts, const PaletteSet& palette);
void drawSummaryKeyText(const SummaryText& summary, Canvas& canvas, const FontSet& fonts);

// What a topic key shows of its topic.
struct TopicKeyFace {
    std::string name;
    uint32_t color = 0;  // the topic's colour, 0xRRGGBB
    bool selected = false;
    int64_t memberCount = 0;
    int64_t remoteCount = 0;
    std::array<std::string, 2> countLines;  // waiting line, working line
};
void drawTopicKeyText(const TopicKeyFace& topic, Canvas& canvas, const FontSet& fonts);
void drawTopicKeyText(const TopicKey& topic, Canvas& canvas, const FontSet& fonts);
TopicKeyFace topicKeyFace(const TopicKey& topic);

void drawNoticeKeyText(const std::string& title, const std::optional<std::string>& detail, uint32_t ink,
                       Canvas& canvas, const FontSet& fonts);

// The green tint of a key that offers "allow".
void drawApproveWash(Canvas& canvas, bool strong, bool outline, double size);

}  // namespace vazadar
