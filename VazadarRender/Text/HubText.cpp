#include "VazadarRender/Text/HubText.hpp"

#include <fmt/format.h>

#include "VazadarRender/Drawing/RGBAColor.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace vazadar {

void hashInto(Hasher& h, const HubAgentTotal& total) { h.combineAll(total.agent, total.count, total.ink); }

void hashInto(Hasher& h, const HubText& text) {
    h.combineWord(0);  // no design study
    h.combineAll(text.waiting, text.working, text.errors, text.done, text.firstWaitingName);
    h.combineWord(text.agents.size());
    for (const auto& agent : text.agents) h.combine(agent);
}

void hashInto(Hasher& h, const SummaryText& text) {
    h.combineAll(text.title, text.titleInk, text.count, text.page, text.isRemote);
}

const FontRef& fitHubFont(const std::string& text, const FontSet& fonts, double maxWidth) {
    for (const FontRef* font : {&fonts.hubSmall, &fonts.hubTight, &fonts.hubCount}) {
        if (TextLines::measuredWidth(text, *font) <= maxWidth - 1) return *font;
    }
    return fonts.hubFloor;
}

std::array<HubKeyLine, 4> HubText::keyLines(const FontSet& fonts, const PaletteSet& palette) const {
    const int64_t figure = waiting >= 1 ? waiting : errors >= 1 ? errors : working;
    const std::string figureText = fmt::format("{}", figure);
    std::string word;
    uint32_t headlineInk;
    if (waiting >= 1) {
        word = "waiting";
        headlineInk = palette.accent(OrbState::permission);
    } else if (errors >= 1) {
        word = errors == 1 ? "error" : "errors";
        headlineInk = palette.accent(OrbState::error);
    } else {
        word = "working";
        headlineInk = TextInk::primary;
    }
    const double W = TextLines::measuredWidth(figureText, fonts.hubBig);
    std::string third = waiting < 1 ? "none waiting" : firstWaitingName.value_or("");
    uint32_t thirdInk = waiting < 1 ? TextInk::faint : TextInk::secondary;

    std::vector<std::string> segments;
    if (working >= 1 && !(waiting == 0 && errors == 0)) segments.push_back(fmt::format("{} working", working));
    if (done >= 1) segments.push_back(fmt::format("{} done", done));
    if (waiting >= 1 && errors >= 1 && segments.size() <= 1) segments.push_back(fmt::format("{} error", errors));
    std::string floor;
    if (segments.size() == 1) {
        floor = segments[0];
    } else if (segments.size() >= 2) {
        floor = segments[0] + " \xC2\xB7 " + segments[1];
        if (TextLines::measuredWidth(floor, fonts.hubFloor) > 99) floor = segments[0];
    }
    const double wordX = W + 13;
    const double wordMax = 109 - wordX;
    return {
        HubKeyLine{figureText, fonts.hubBig, headlineInk, 8, 46, 1000},
        HubKeyLine{word, fitHubFont(word, fonts, wordMax), headlineInk, wordX, 44, wordMax},
        HubKeyLine{third, fitHubFont(third, fonts, 100), thirdInk, 9, 60, 100},
        HubKeyLine{floor, fitHubFont(floor, fonts, 100), TextInk::secondary, 9, 74, 100},
    };
}

}  // namespace vazadar
