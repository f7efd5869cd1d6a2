#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Agents/AgentPaletteWarnings.hpp"

using namespace vazadar;

TEST(AgentPaletteWarnings, NotesBecomeSentencesOnceEachInTheOrderOfTheirFirstCause) {
    using L = std::vector<std::string>;
    struct Case {
        L notes, warnings;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{"unknown field 'icon' ignored"}, {"Ignored unknown field: icon"}},
        {{"unknown field '' ignored", "unknown field 'x'", "unknown field 'ignored"}, {}},
        {{"gamut: pulled in", "gamut: again", "wcag: lightened"}, {"Colour adjusted for contrast"}},
        {{"proximity: near done", "gamut: x", "baseHue 31 moved"},
         {"Choose a different attention colour for clarity", "Colour adjusted for contrast",
          "Colour adjusted to keep states distinct"}},
        {{"salience guard: capped"}, {"Colour adjusted for contrast"}},
        {{"salience: weak", "attention: calm arc"}, {"Choose a different attention colour for clarity"}},
        {{"attentionHue 20 moved", "state hue thinking near error", "Gamut: upper case"},
         {"Colour adjusted to keep states distinct"}},
    };
    for (const auto& c : cases) EXPECT_EQ(agentPaletteWarnings(c.notes), c.warnings);
}
