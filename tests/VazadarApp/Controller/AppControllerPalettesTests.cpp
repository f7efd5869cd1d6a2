// The keys' agent palettes as the settings shape them, in the renderer's first appearance and in
// the frame loop's tuning after a change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

using Key = VazadarSettingsKey;

AdapterPaletteSpec builtIn(const AgentKind& kind) {
    for (const auto& d : AgentDescriptor::builtIns())
        if (d.id == kind) return d.palette;
    return {};
}

}  // namespace

TEST(AppControllerPalettes, SettingsShapeEveryAgentsPalette) {
    const auto stateDictionary = nlohmann::json{{"done", "#112233"}, {"waiting", "#AA0000"}};
    const auto byState = AdapterPaletteSpec::fromStateColours(StateColours::fromDictionary(std::optional<JSON>(stateDictionary)));
    struct Case {
        const char* name;
        std::function<void(PreferencesStore&)> set;
        std::function<void(const std::unordered_map<AgentKind, AdapterPaletteSpec>&)> check;
    };
    const std::vector<Case> cases = {
        {"defaults keep each agent's own palette", [](PreferencesStore&) {},
         [](const auto& palettes) {
             EXPECT_EQ(palettes.at(AgentKind::claudeCode), builtIn(AgentKind::claudeCode));
             EXPECT_EQ(palettes.at(AgentKind::codex), builtIn(AgentKind::codex));
             EXPECT_NE(palettes.at(AgentKind::claudeCode), palettes.at(AgentKind::codex));
         }},
        {"a stored hue replaces one agent's hue, wrapped into a circle",
         [](PreferencesStore& d) { d.set(Key::agentHues, nlohmann::json{{"claude-code", 400.0}}); },
         [](const auto& palettes) {
             EXPECT_DOUBLE_EQ(palettes.at(AgentKind::claudeCode).baseHue, 40.0);
             EXPECT_EQ(palettes.at(AgentKind::codex), builtIn(AgentKind::codex));
         }},
        {"one alarm colour anchors every agent's attention",
         [](PreferencesStore& d) { d.set(Key::oneAlarmColour, true); },
         [](const auto& palettes) {
             for (const auto& [agent, palette] : palettes) EXPECT_TRUE(palette.anchorAttention) << agent.rawValue;
         }},
        {"colouring by state gives every agent the state palette",
         [&](PreferencesStore& d) {
             d.set(Key::colourKeysBy, std::string("state"));
             d.set(Key::stateColours, stateDictionary);
         },
         [&](const auto& palettes) {
             EXPECT_EQ(palettes.size(), AgentKind::builtIns().size());
             for (const auto& [agent, palette] : palettes) EXPECT_EQ(palette, byState) << agent.rawValue;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before construction: the renderer's first appearance and the first tuning.
        ControllerRig before({.autoTakeOver = false});
        c.set(*before.defaults);
        auto& first = before.make();
        ASSERT_TRUE(first.frameLoop()->tuning().agentPalettes.has_value());
        c.check(*first.frameLoop()->tuning().agentPalettes);

        // Changed later: the next application of the settings hands the loop the new palettes.
        ControllerRig after({.autoTakeOver = false});
        auto& controller = after.make();
        c.set(*after.defaults);
        controller.applyPreferences();
        ASSERT_TRUE(controller.frameLoop()->tuning().agentPalettes.has_value());
        c.check(*controller.frameLoop()->tuning().agentPalettes);
    }
}
