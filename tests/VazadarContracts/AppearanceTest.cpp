#include <gtest/gtest.h>

#include <functional>

#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

std::string standardJSON() { return encodeJSON(Appearance::standard()).value(); }

JSON standardTree() { return JSON::parse(standardJSON()); }

DecodeResult<Appearance> decodeTree(const JSON& tree) { return decodeJSON<Appearance>(tree.dump()); }

TEST(AppearanceTest, StandardValues) {
    const Appearance& a = Appearance::standard();
    EXPECT_EQ(a, Appearance{});
    EXPECT_EQ(a.palette, Palette::standard());
    EXPECT_EQ(Palette::standard().bg, VazadarColor::hex(0x0B0908));
    EXPECT_EQ(Palette::standard().textDim, VazadarColor::hex(0x9C8F80));
    EXPECT_EQ(Palette::standard().hotCore, (VazadarColor{255, 241, 208}));
    EXPECT_EQ(Appearance::providerIconSide, 28);

    const JSON tree = standardTree();
    EXPECT_EQ(tree["textSpeed"], 40);
    EXPECT_EQ(tree["brightness"], 1);
    EXPECT_EQ(tree["textHidden"], false);
    EXPECT_EQ(tree["keyGlyphs"], true);
    EXPECT_EQ(tree["providerAppIcons"], true);
    EXPECT_EQ(tree["keypadTheme"], "frosted");
    EXPECT_EQ(tree["agentPalettes"], JSON::object());
    EXPECT_EQ(tree["agentKeypadThemes"], JSON::object());
    EXPECT_EQ(tree["palette"]["bg"], (JSON{{"r", 11}, {"g", 9}, {"b", 8}}));
    EXPECT_EQ(tree["palette"]["hotCore"], (JSON{{"r", 255}, {"g", 241}, {"b", 208}}));
    EXPECT_EQ(tree["palette"].size(), 16u);
    EXPECT_EQ(tree.size(), 9u);
    EXPECT_EQ(decodeJSON<Appearance>(standardJSON()).value(), Appearance::standard());
}

TEST(AppearanceTest, RoundTripKeepsEverythingButTheGatheredFields) {
    Appearance a = Appearance::fromSettings(Palette::standard(), 25, 0.8, {{AgentKind::codex, AdapterPaletteSpec::zcode}},
                                            true, false, false, KeypadTheme::ember, {{AgentKind::zcode, KeypadTheme::dew}});
    EXPECT_TRUE(a.keypadAnswerAgents.empty());
    EXPECT_TRUE(a.providerIconPNGs.empty());
    EXPECT_EQ(decodeJSON<Appearance>(encodeJSON(a).value()).value(), a);

    Appearance gathered = a;
    gathered.keypadAnswerAgents = {AgentKind::claudeCode};
    gathered.providerIconPNGs = {{AgentKind::codex, {0x89, 0x50, 0x4E, 0x47}}};
    const Appearance back = decodeJSON<Appearance>(encodeJSON(gathered).value()).value();
    EXPECT_TRUE(back.keypadAnswerAgents.empty());
    EXPECT_TRUE(back.providerIconPNGs.empty());
    EXPECT_NE(back, gathered);
    EXPECT_EQ(back, a);
}

TEST(AppearanceTest, OptionalKeysTakeTheirDefaults) {
    JSON tree = standardTree();
    tree["textHidden"] = true;
    tree["keyGlyphs"] = false;
    tree["providerAppIcons"] = false;
    tree["keypadTheme"] = "bit";
    for (const char* key : {"textHidden", "keyGlyphs", "providerAppIcons", "keypadTheme", "agentKeypadThemes"}) tree.erase(key);
    const Appearance missing = decodeTree(tree).value();
    EXPECT_FALSE(missing.textHidden);
    EXPECT_TRUE(missing.keyGlyphs);
    EXPECT_TRUE(missing.providerAppIcons);
    EXPECT_EQ(missing.keypadTheme, KeypadTheme::frosted);
    EXPECT_TRUE(missing.agentKeypadThemes.empty());

    for (const char* key : {"textHidden", "keyGlyphs", "providerAppIcons", "keypadTheme", "agentKeypadThemes"}) tree[key] = nullptr;
    EXPECT_EQ(decodeTree(tree).value(), missing);
}

TEST(AppearanceTest, ThemeNames) {
    struct Case {
        const char* name;
        KeypadTheme theme;
    };
    for (const auto& c : {Case{"mochi", KeypadTheme::neko}, Case{"neko", KeypadTheme::neko}, Case{"puff", KeypadTheme::puff},
                          Case{"Dew", KeypadTheme::frosted}, Case{"sakura", KeypadTheme::frosted}}) {
        JSON tree = standardTree();
        tree["keypadTheme"] = c.name;
        const Appearance a = decodeTree(tree).value();
        EXPECT_EQ(a.keypadTheme, c.theme) << c.name;
        EXPECT_EQ(standardTree()["keypadTheme"], "frosted");
        if (c.theme == KeypadTheme::neko) {
            EXPECT_EQ(JSON::parse(encodeJSON(a).value())["keypadTheme"], "neko");
        }
    }

    JSON tree = standardTree();
    tree["agentKeypadThemes"] = {{"codex", "dew"}, {"zcode", "mochi"}, {"kimi-code", "origami"}};
    const Appearance a = decodeTree(tree).value();
    EXPECT_EQ(a.agentKeypadThemes, (std::unordered_map<AgentKind, KeypadTheme>{{AgentKind::codex, KeypadTheme::dew},
                                                                                {AgentKind::zcode, KeypadTheme::neko}}));
}

TEST(AppearanceTest, WrongTypesFailTheWhole) {
    struct Case {
        const char* what;
        std::function<void(JSON&)> change;
    };
    const Case cases[] = {
        {"keyGlyphs string", [](JSON& t) { t["keyGlyphs"] = "yes"; }},
        {"theme number", [](JSON& t) { t["keypadTheme"] = 3; }},
        {"agent theme number", [](JSON& t) { t["agentKeypadThemes"] = {{"codex", 1}}; }},
        {"agent themes array", [](JSON& t) { t["agentKeypadThemes"] = JSON::array(); }},
        {"palette missing hotCore", [](JSON& t) { t["palette"].erase("hotCore"); }},
        {"colour 256", [](JSON& t) { t["palette"]["bg"]["r"] = 256; }},
        {"colour -1", [](JSON& t) { t["palette"]["bg"]["g"] = -1; }},
        {"colour fraction", [](JSON& t) { t["palette"]["bg"]["b"] = 1.5; }},
        {"missing textSpeed", [](JSON& t) { t.erase("textSpeed"); }},
        {"null brightness", [](JSON& t) { t["brightness"] = nullptr; }},
        {"missing agentPalettes", [](JSON& t) { t.erase("agentPalettes"); }},
        {"bad spec", [](JSON& t) { t["agentPalettes"] = {{"codex", {{"baseHue", 1}}}}; }},
    };
    for (const auto& c : cases) {
        JSON tree = standardTree();
        c.change(tree);
        EXPECT_FALSE(decodeTree(tree)) << c.what;
    }
}

TEST(AppearanceTest, Lookups) {
    Appearance a;
    a.keypadTheme = KeypadTheme::bit;
    a.agentKeypadThemes = {{AgentKind::codex, KeypadTheme::puff}};
    EXPECT_EQ(a.keypadThemeFor(std::nullopt), KeypadTheme::bit);
    EXPECT_EQ(a.keypadThemeFor(AgentKind::codex), KeypadTheme::puff);
    EXPECT_EQ(a.keypadThemeFor(AgentKind::zcode), KeypadTheme::bit);

    EXPECT_EQ(a.paletteSpec(AgentKind::codex), AdapterPaletteSpec::codex);
    EXPECT_EQ(a.paletteSpec(AgentKind::codex).baseHue, 270);
    a.agentPalettes = {{AgentKind::codex, AdapterPaletteSpec::kimiCode}};
    EXPECT_EQ(a.paletteSpec(AgentKind::codex), AdapterPaletteSpec::kimiCode);
    EXPECT_EQ(a.paletteSpec("com.example.agent"), AdapterPaletteSpec::claudeCode);
}

TEST(AppearanceTest, EqualityAndHashCoverEveryField) {
    const Appearance base;
    std::vector<std::function<void(Appearance&)>> changes{
        [](Appearance& a) { a.keypadAnswerAgents.insert(AgentKind::codex); },
        [](Appearance& a) { a.palette.ember = VazadarColor::hex(0x7A2E18); },
        [](Appearance& a) { a.textSpeed = 41; },
        [](Appearance& a) { a.brightness = 0.5; },
        [](Appearance& a) { a.agentPalettes[AgentKind::codex] = AdapterPaletteSpec::codex; },
        [](Appearance& a) { a.textHidden = true; },
        [](Appearance& a) { a.keyGlyphs = false; },
        [](Appearance& a) { a.providerAppIcons = false; },
        [](Appearance& a) { a.providerIconPNGs[AgentKind::codex] = {1}; },
        [](Appearance& a) { a.keypadTheme = KeypadTheme::dew; },
        [](Appearance& a) { a.agentKeypadThemes[AgentKind::codex] = KeypadTheme::frosted; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        Appearance other = base;
        changes[i](other);
        EXPECT_NE(base, other) << i;
        EXPECT_NE(std::hash<Appearance>{}(base), std::hash<Appearance>{}(other)) << i;
    }
    Appearance negativeZero;
    negativeZero.brightness = 0.0;
    Appearance zero = negativeZero;
    negativeZero.brightness = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<Appearance>{}(zero), std::hash<Appearance>{}(negativeZero));
    // Maps hash independently of their insertion order.
    Appearance x, y;
    for (const char* kind : {"a", "b", "c", "d"}) x.agentKeypadThemes[kind] = KeypadTheme::neko;
    for (const char* kind : {"d", "c", "b", "a"}) y.agentKeypadThemes[kind] = KeypadTheme::neko;
    EXPECT_EQ(std::hash<Appearance>{}(x), std::hash<Appearance>{}(y));
}

}  // namespace
}  // namespace vazadar
