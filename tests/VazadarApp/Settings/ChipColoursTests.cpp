#include "Vazadar/VazadarApp/Settings/ChipColours.hpp"

#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "Vazadar/VazadarApp/Settings/OrbPaletteCache.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {
namespace {

TEST(ChipColours, TagsComeFromTheThemesOwnSetOnly) {
    // A palette with tags of its own for some activities only.
    OrbPalette own;
    own.chipTagDark = {{SessionActivity::thinking, 0x112233}};
    own.chipTagLight = {{SessionActivity::done, 0x445566}};
    const OrbPalette none;
    for (auto activity : sessionActivityAllCases) {
        SCOPED_TRACE(std::string(toString(activity)));
        const auto dark = ChipColours::tag(own, activity, true);
        const auto light = ChipColours::tag(own, activity, false);
        EXPECT_EQ(dark, activity == SessionActivity::thinking ? std::optional<uint32_t>(0x112233) : std::nullopt);
        EXPECT_EQ(light, activity == SessionActivity::done ? std::optional<uint32_t>(0x445566) : std::nullopt)
            << "the dark set is never consulted for the light theme";
        EXPECT_FALSE(ChipColours::tag(none, activity, true).has_value());
    }
    // The reference palette has a tag for every activity it draws.
    const auto& reference = OrbPalette::reference();
    EXPECT_EQ(ChipColours::tag(reference, SessionActivity::thinking, true),
              reference.chipTagDark.at(SessionActivity::thinking));
}

TEST(ChipColours, GlowFallsBackToTheReferenceThenToTheNeutral) {
    OrbPalette own;
    own.chipGlow = {{SessionActivity::error, 0xABCDEF}};
    const OrbPalette empty;
    const auto& reference = OrbPalette::reference().chipGlow;
    for (auto activity : sessionActivityAllCases) {
        SCOPED_TRACE(std::string(toString(activity)));
        const auto fromReference = reference.find(activity);
        const uint32_t fallback = fromReference != reference.end() ? fromReference->second : ChipColours::glowFallback;
        EXPECT_EQ(ChipColours::glow(empty, activity), fallback);
        EXPECT_EQ(ChipColours::glow(own, activity), activity == SessionActivity::error ? 0xABCDEFu : fallback);
    }
    OrbPalette bare = empty;
    EXPECT_EQ(ChipColours::glowFallback, 0x2A2420u);
    // An activity the reference does not colour either falls to 42, 36, 32.
    if (!reference.contains(SessionActivity::empty)) {
        EXPECT_EQ(ChipColours::glow(bare, SessionActivity::empty), 0x2A2420u);
    }
}

TEST(OrbPaletteCache, EqualSpecsShareOneDerivation) {
    OrbPaletteCache cache;
    const std::unordered_map<AgentKind, AdapterPaletteSpec> specs = {
        {AgentKind("com.example.a"), AdapterPaletteSpec::defaults(AgentKind::codex)},
    };
    const auto first = cache.cached(AgentKind("com.example.a"), specs);
    const auto second = cache.cached(AgentKind::codex, specs);
    EXPECT_EQ(first.get(), second.get()) << "two agents with equal specs share the cached palette";
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(*first, OrbPalette::forSpec(AdapterPaletteSpec::defaults(AgentKind::codex)));
    const auto other = cache.cached(AgentKind::claudeCode, specs);
    EXPECT_NE(other.get(), first.get());
    EXPECT_EQ(cache.count(), 2u);
    auto hue = AdapterPaletteSpec::defaults(AgentKind::claudeCode);
    hue.baseHue += 10;
    cache.palette(hue);
    EXPECT_EQ(cache.count(), 3u) << "a changed hue adds an entry instead of replacing one";
}

TEST(AppShortVersion, StampedTextElseDev) {
    EXPECT_EQ(shortVersionText("1.4.2"), "1.4.2");
    EXPECT_EQ(shortVersionText(""), "dev");
    EXPECT_FALSE(appShortVersion().empty());
}

TEST(AppShortVersion, VersionWithBuildFallsBackPerPart) {
    EXPECT_EQ(versionWithBuildText("2.4.1", "311"), "2.4.1 (build 311)");
    EXPECT_EQ(versionWithBuildText("", ""), "dev (build 0)");
    EXPECT_EQ(versionWithBuildText("2.4.1", ""), "2.4.1 (build 0)");
    EXPECT_TRUE(appVersionWithBuild().starts_with(appShortVersion() + " (build "));
}

}  // namespace
}  // namespace vazadar
