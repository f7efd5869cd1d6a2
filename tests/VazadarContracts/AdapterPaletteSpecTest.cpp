#include <gtest/gtest.h>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/OKLab.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

using Activity = SessionActivity;

TEST(AdapterPaletteSpecTest, DefaultsByExactKind) {
    EXPECT_EQ(AdapterPaletteSpec::defaults(AgentKind::codex), AdapterPaletteSpec::codex);
    EXPECT_EQ(AdapterPaletteSpec::defaults("zcode"), AdapterPaletteSpec::zcode);
    EXPECT_EQ(AdapterPaletteSpec::defaults("antigravity"), AdapterPaletteSpec::antigravity);
    EXPECT_EQ(AdapterPaletteSpec::defaults("kimi-code"), AdapterPaletteSpec::kimiCode);
    for (const char* kind : {"claude-code", "com.example.agent", "Codex", ""}) {
        EXPECT_EQ(AdapterPaletteSpec::defaults(kind), AdapterPaletteSpec::claudeCode) << kind;
    }
    EXPECT_EQ(AdapterPaletteSpec::defaults("codex").baseHue, 270);
}

TEST(AdapterPaletteSpecTest, ResolvedBaseHue) {
    struct Case {
        double hue, expected;
    };
    for (const auto& c : {Case{79.85, 79.85}, Case{270, 270}, Case{30.9, 75.9}, Case{60, 75.9}, Case{0, 345.9},
                          Case{10, 345.9}, Case{350, 345.9}, Case{-330, 345.9}, Case{720, 345.9}, Case{75.9, 75.9},
                          Case{345.9, 345.9}, Case{439.85, 79.85}, Case{-90, 270}}) {
        AdapterPaletteSpec spec;
        spec.baseHue = c.hue;
        EXPECT_NEAR(spec.resolvedBaseHue(), c.expected, 1e-9) << c.hue;
    }
}

TEST(AdapterPaletteSpecTest, StateColourOverridesAndFallbacks) {
    constexpr uint32_t X = 0x123456;
    AdapterPaletteSpec toolOnly;
    toolOnly.states = std::map<Activity, uint32_t>{{Activity::tool, X}};
    EXPECT_EQ(toolOnly.stateColour(Activity::tool), X);
    EXPECT_EQ(toolOnly.stateColour(Activity::streaming), std::nullopt);
    EXPECT_EQ(toolOnly.stateColour(Activity::thinking), std::nullopt);

    AdapterPaletteSpec thinking;
    thinking.states = std::map<Activity, uint32_t>{{Activity::thinking, X}};
    for (Activity a : {Activity::tool, Activity::streaming, Activity::thinking}) EXPECT_EQ(thinking.stateColour(a), X);
    EXPECT_EQ(thinking.stateColour(Activity::compacting), std::nullopt);

    AdapterPaletteSpec permission;
    permission.states = std::map<Activity, uint32_t>{{Activity::waitingPermission, X}};
    EXPECT_EQ(permission.stateColour(Activity::waitingQuestion), X);
    permission.anchorAttention = true;
    EXPECT_EQ(permission.stateColour(Activity::waitingPermission), std::nullopt);
    EXPECT_EQ(permission.stateColour(Activity::waitingQuestion), std::nullopt);

    AdapterPaletteSpec neverOverridden;
    neverOverridden.states = std::map<Activity, uint32_t>{{Activity::error, X}, {Activity::empty, X}};
    EXPECT_EQ(neverOverridden.stateColour(Activity::error), std::nullopt);
    EXPECT_EQ(neverOverridden.stateColour(Activity::empty), std::nullopt);
    EXPECT_EQ(AdapterPaletteSpec::overridableStates().size(), 10u);
}

TEST(AdapterPaletteSpecTest, StateColoursSpec) {
    const StateColours colours{0x000001, 0x000002, 0x000003, 0x000004};
    const auto spec = AdapterPaletteSpec::fromStateColours(colours);
    EXPECT_EQ(spec.baseHue, 79.85);
    EXPECT_FALSE(spec.attentionHue);
    ASSERT_TRUE(spec.states);
    EXPECT_EQ(spec.states->size(), 7u);
    struct Case {
        Activity activity;
        std::optional<uint32_t> colour;
    };
    for (const auto& c : {Case{Activity::thinking, 2}, Case{Activity::starting, 2}, Case{Activity::compacting, 2},
                          Case{Activity::tool, 2}, Case{Activity::streaming, 2}, Case{Activity::waitingPermission, 3},
                          Case{Activity::waitingQuestion, 3}, Case{Activity::done, 1}, Case{Activity::idle, 4},
                          Case{Activity::offline, 4}, Case{Activity::error, std::nullopt},
                          Case{Activity::empty, std::nullopt}}) {
        EXPECT_EQ(spec.stateColour(c.activity), c.colour) << toString(c.activity);
    }
}

TEST(AdapterPaletteSpecTest, HueNearErrorHue) {
    auto near = AdapterPaletteSpec::hueNearErrorHue(0xC8352B);
    ASSERT_TRUE(near);
    EXPECT_NEAR(*near, 28.6, 0.05);
    EXPECT_EQ(AdapterPaletteSpec::hueNearErrorHue(0x3050E0), std::nullopt);  // blue, hue about 265
}

TEST(AdapterPaletteSpecTest, EqualityAndHashCoverEveryField) {
    const AdapterPaletteSpec base = AdapterPaletteSpec::zcode;
    std::vector<AdapterPaletteSpec> variants(7, base);
    variants[0].baseHue = 166;
    variants[1].chroma = 1.1;
    variants[2].lightness = 0.01;
    variants[3].anchorAttention = true;
    variants[4].attentionHue = std::nullopt;
    variants[5].states = std::map<Activity, uint32_t>{};
    variants[6].states = std::map<Activity, uint32_t>{{Activity::done, 1}};
    for (const auto& v : variants) {
        EXPECT_NE(v, base);
        EXPECT_NE(std::hash<AdapterPaletteSpec>{}(v), std::hash<AdapterPaletteSpec>{}(base));
    }
    AdapterPaletteSpec zero = AdapterPaletteSpec::claudeCode, negativeZero = AdapterPaletteSpec::claudeCode;
    negativeZero.lightness = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<AdapterPaletteSpec>{}(zero), std::hash<AdapterPaletteSpec>{}(negativeZero));
}

TEST(AdapterPaletteSpecTest, JSONForm) {
    EXPECT_EQ(encodeJSON(AdapterPaletteSpec::claudeCode).value(),
              R"({"anchorAttention":false,"baseHue":79.85,"chroma":1,"lightness":0})");
    AdapterPaletteSpec full = AdapterPaletteSpec::zcode;
    full.states = std::map<Activity, uint32_t>{{Activity::thinking, 0xF0C46A}, {Activity::done, 0x22C55E}};
    const std::string text = encodeJSON(full).value();
    EXPECT_EQ(text,
              R"({"anchorAttention":false,"attentionHue":355,"baseHue":165,"chroma":1,"lightness":0,)"
              R"("states":["thinking",15778922,"done",2278750]})");
    EXPECT_EQ(decodeJSON<AdapterPaletteSpec>(text).value(), full);

    auto minimal = decodeJSON<AdapterPaletteSpec>(R"({"baseHue":30,"chroma":1,"lightness":0,"anchorAttention":false})");
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->attentionHue);
    EXPECT_FALSE(minimal->states);
    EXPECT_NEAR(minimal->resolvedBaseHue(), 345.9, 1e-9);

    auto nulls = decodeJSON<AdapterPaletteSpec>(
        R"({"baseHue":500,"chroma":9,"lightness":-1,"anchorAttention":true,"attentionHue":null,"states":null})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->baseHue, 500);  // never normalised or clamped
    EXPECT_EQ(nulls->chroma, 9);
    EXPECT_FALSE(nulls->attentionHue);
    EXPECT_FALSE(nulls->states);

    auto repeated = decodeJSON<AdapterPaletteSpec>(
        R"({"baseHue":1,"chroma":1,"lightness":0,"anchorAttention":false,"states":["done",1,"done",2]})");
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->states->at(Activity::done), 2u);
}

TEST(AdapterPaletteSpecTest, JSONFailures) {
    struct Case {
        const char* json;
        DecodeError::Kind kind;
    };
    const std::string head = R"({"baseHue":1,"chroma":1,"lightness":0,"anchorAttention":false,)";
    const Case cases[] = {
        {R"({"baseHue":79.85,"chroma":1,"lightness":0})", DecodeError::Kind::keyNotFound},
        {R"({"baseHue":"1","chroma":1,"lightness":0,"anchorAttention":false})", DecodeError::Kind::typeMismatch},
        {R"({"baseHue":1,"chroma":1,"lightness":0,"anchorAttention":null})", DecodeError::Kind::valueNotFound},
        {R"({"baseHue":1,"chroma":1,"lightness":0,"anchorAttention":false,"states":["done"]})",
         DecodeError::Kind::dataCorrupted},
        {R"({"baseHue":1,"chroma":1,"lightness":0,"anchorAttention":false,"states":["Done",1]})",
         DecodeError::Kind::dataCorrupted},
        {R"({"baseHue":1,"chroma":1,"lightness":0,"anchorAttention":false,"states":["done",-1]})",
         DecodeError::Kind::dataCorrupted},
        {R"({"baseHue":1,"chroma":1,"lightness":0,"anchorAttention":false,"states":["done",4294967296]})",
         DecodeError::Kind::dataCorrupted},
        {R"({"baseHue":1,"chroma":1,"lightness":0,"anchorAttention":false,"states":["done","red"]})",
         DecodeError::Kind::typeMismatch},
        {R"({"baseHue":1,"chroma":1,"lightness":0,"anchorAttention":false,"states":{"done":1}})",
         DecodeError::Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        auto result = decodeJSON<AdapterPaletteSpec>(c.json);
        ASSERT_FALSE(result) << c.json;
        EXPECT_EQ(result.error().kind, c.kind) << c.json << ": " << result.error().message();
    }
    auto maxColour = decodeJSON<AdapterPaletteSpec>(head + R"("states":["done",4294967295]})");
    ASSERT_TRUE(maxColour);
    EXPECT_EQ(maxColour->states->at(Activity::done), 4294967295u);
}

}  // namespace
}  // namespace vazadar
