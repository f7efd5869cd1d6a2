#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/VazadarRender/Keys/KeyTestSupport.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"

using namespace vazadar;
using namespace vazadar::test;

namespace {

constexpr double baseTime = 800000000.0;

SessionSnapshot session(const std::string& id, SessionActivity activity) {
    SessionSnapshot s;
    s.id = id;
    s.agent = AgentKind::claudeCode;
    s.host = "local";
    s.title = "session " + id;
    s.activity = activity;
    s.activitySince = Date{baseTime - 30};
    s.lastEventAt = Date{baseTime - 30};
    if (activity == SessionActivity::thinking) s.statusDetail = "Planning the change";
    if (activity == SessionActivity::done) s.messageText = "All tests pass.";
    return s;
}

PadLayout layout() {
    const SessionActivity activities[] = {SessionActivity::thinking, SessionActivity::idle, SessionActivity::done,
                                          SessionActivity::error,    SessionActivity::offline, SessionActivity::compacting,
                                          SessionActivity::starting, SessionActivity::empty};
    std::vector<KeyContent> keys;
    for (size_t i = 0; i < std::size(activities); ++i)
        keys.push_back(KeyContent::session(session("s" + std::to_string(i), activities[i])));
    keys.push_back(KeyContent::empty());
    return PadLayout(std::move(keys), PadMode::grid());
}

std::map<int64_t, std::vector<uint8_t>> renderWith(KeypadTheme theme, double t) {
    Appearance appearance = Appearance::standard();
    appearance.keypadTheme = theme;
    auto renderer = KeypadRendererFactory::make(appearance);
    std::map<int64_t, std::vector<uint8_t>> out;
    for (auto& img : renderer->render(layout(), t)) out[img.index] = img.jpeg;
    return out;
}

}  // namespace

TEST(CharacterKeys, CharacterThemesRenderFittingKeysThatDifferFromFrosted) {
    auto frosted = renderWith(KeypadTheme::frosted, baseTime);
    ASSERT_EQ(frosted.size(), 9u);
    for (KeypadTheme theme : {KeypadTheme::bit, KeypadTheme::dew, KeypadTheme::ember, KeypadTheme::neko, KeypadTheme::puff}) {
        SCOPED_TRACE(std::string(toString(theme)));
        auto keys = renderWith(theme, baseTime);
        ASSERT_EQ(keys.size(), 9u);
        for (const auto& [index, jpeg] : keys) {
            SCOPED_TRACE("key " + std::to_string(index));
            EXPECT_LE(jpeg.size(), keyPacketBudget);
            EXPECT_TRUE(isBaselineJPEG(jpeg));
            auto decoded = decodeJPEG(jpeg);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->width, 118);
            EXPECT_EQ(decoded->height, 118);
        }
        // Session keys with a drawn state look different from the light field.
        for (int64_t index : {0, 1, 3, 5}) {
            SCOPED_TRACE("key " + std::to_string(index));
            auto a = decodeJPEG(keys[index]);
            auto b = decodeJPEG(frosted[index]);
            ASSERT_TRUE(a && b);
            ASSERT_EQ(a->rgb.size(), b->rgb.size());
            int64_t diff = 0;
            for (size_t i = 0; i < a->rgb.size(); ++i) diff += std::abs(int(a->rgb[i]) - int(b->rgb[i]));
            EXPECT_GT(diff / static_cast<int64_t>(a->rgb.size()), 3);
        }
    }
}

// Characters are drawn by every key worker at once; the bytes must not depend on how many.
TEST(CharacterKeys, OneWorkerAndEightDeliverTheSameBytes) {
    for (KeypadTheme theme : {KeypadTheme::bit, KeypadTheme::dew, KeypadTheme::ember, KeypadTheme::neko, KeypadTheme::puff}) {
        SCOPED_TRACE(std::string(toString(theme)));
        Appearance appearance = Appearance::standard();
        appearance.keypadTheme = theme;
        auto single = KeypadRendererFactory::make(appearance);
        auto eight = KeypadRendererFactory::make(appearance);
        single->setHelperThreads(0);
        eight->setHelperThreads(8);
        for (int frame = 0; frame < 4; ++frame) {
            const double t = baseTime + frame * 0.35;
            auto a = single->render(layout(), t);
            auto b = eight->render(layout(), t);
            ASSERT_EQ(a.size(), b.size()) << "frame " << frame;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].index, b[i].index);
                EXPECT_EQ(a[i].jpeg, b[i].jpeg) << "frame " << frame << " key " << a[i].index;
            }
        }
    }
}

TEST(CharacterKeys, AnimatedCharacterKeyChangesOverTime) {
    Appearance appearance = Appearance::standard();
    appearance.keypadTheme = KeypadTheme::neko;
    auto renderer = KeypadRendererFactory::make(appearance);
    std::vector<KeyContent> keys = {KeyContent::session(session("a", SessionActivity::thinking))};
    while (keys.size() < 9) keys.push_back(KeyContent::empty());
    PadLayout pad(std::move(keys), PadMode::grid());
    auto first = renderer->render(pad, baseTime);
    ASSERT_FALSE(first.empty());
    auto later = renderer->render(pad, baseTime + 0.7);
    bool keyZeroChanged = false;
    for (const auto& img : later) keyZeroChanged |= img.index == 0;
    EXPECT_TRUE(keyZeroChanged);
}

TEST(CharacterKeys, FocusViewShowsTheCharacterOnKeySevenOnly) {
    SessionSnapshot s = session("focus", SessionActivity::thinking);
    std::vector<KeyContent> keys;
    for (int i = 0; i < 9; ++i) keys.push_back(KeyContent::focus(s, FocusPart::text(i)));
    PadLayout pad(keys, PadMode::focus(s.uid()));
    auto render = [&](KeypadTheme theme) {
        Appearance appearance = Appearance::standard();
        appearance.keypadTheme = theme;
        auto renderer = KeypadRendererFactory::make(appearance);
        std::map<int64_t, std::vector<uint8_t>> out;
        for (auto& img : renderer->render(pad, baseTime)) out[img.index] = img.jpeg;
        return out;
    };
    auto frosted = render(KeypadTheme::frosted);
    auto puff = render(KeypadTheme::puff);
    ASSERT_EQ(frosted.size(), 9u);
    ASSERT_EQ(puff.size(), 9u);
    for (const auto& [index, jpeg] : puff) {
        SCOPED_TRACE("key " + std::to_string(index));
        EXPECT_LE(jpeg.size(), keyPacketBudget);
        auto a = decodeJPEG(jpeg);
        auto b = decodeJPEG(frosted[index]);
        ASSERT_TRUE(a && b);
        int64_t diff = 0;
        for (size_t i = 0; i < a->rgb.size(); ++i) diff += std::abs(int(a->rgb[i]) - int(b->rgb[i]));
        if (index == 7) EXPECT_GT(diff / static_cast<int64_t>(a->rgb.size()), 3);
        else EXPECT_EQ(diff, 0);
    }
}
