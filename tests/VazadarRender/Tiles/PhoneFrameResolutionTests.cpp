// Phone orb frames: slots of every key kind, subsamples with their ramps and grain lattices,
// the collapse of still orbs and the special key images.
#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Tiles/PhoneFrameResolution.hpp"

namespace vazadar {
namespace {

constexpr double frameTime = 800000000.25;

SessionSnapshot session(const std::string& id, SessionActivity activity, AgentKind agent = AgentKind::claudeCode) {
    SessionSnapshot s;
    s.id = id;
    s.agent = agent;
    s.host = "local";
    s.title = "Session " + id;
    s.activity = activity;
    s.activitySince = Date{frameTime - 65};
    s.lastEventAt = Date{frameTime - 65};
    return s;
}

PadLayout page(std::vector<KeyContent> keys) {
    while (keys.size() < 8) keys.push_back(KeyContent::empty());
    keys.push_back(KeyContent::hub(HubSummary::make({{SessionActivity::thinking, 1}}, {SessionActivity::thinking}, 0,
                                                    1, "All", {AgentKind::claudeCode}, AgentKind::claudeCode,
                                                    {{AgentKind::claudeCode, 1}}, std::nullopt)));
    return PadLayout(std::move(keys), PadMode::grid());
}

FieldSample sample(OrbState cur, std::optional<OrbState> prev, float k, std::optional<DemoLoopClock> clock) {
    FieldSample s;
    s.cur = cur;
    s.prev = prev;
    s.k = k;
    s.t = 3;
    s.p.grain = 0.05f;
    s.p.grainRate = 0.3f;
    s.pal = std::make_shared<const PaletteSet>(PaletteSet::standard());
    s.clock = clock;
    return s;
}

TEST(PhoneFrameTest, GrainLattices) {
    EXPECT_EQ(grainLattice(OrbState::thinking), (std::pair<int32_t, int32_t>{13, 21}));
    EXPECT_EQ(grainLattice(OrbState::error), (std::pair<int32_t, int32_t>{30, 48}));
    EXPECT_FALSE(grainLattice(OrbState::tool));
    struct Row {
        float rate;
        std::pair<int32_t, int32_t> lattice;
    } rows[] = {{0.22f, {13, 21}}, {0.21f, {13, 21}}, {0.15f, {9, 14}}, {0.04f, {2, 4}}, {0.03f, {2, 4}},
                {0.5f, {30, 48}},  {0.1f, {6, 10}},   {0.0f, {1, 1}},   {std::nanf(""), {1, 1}}};
    for (const auto& r : rows) EXPECT_EQ(grainLatticeForRate(r.rate), r.lattice) << r.rate;
}

TEST(PhoneFrameTest, SubsampleLatticesAndRamps) {
    const DemoLoopClock demo = DemoLoopClock::make(DemoLoopProfile::hero60_v1, 12.5, 0);
    struct Row {
        const char* name;
        FieldSample s;
        int32_t n1A, n2A;
        float wA;
        int32_t n1B, n2B;
        float wB;
    } rows[] = {
        {"cross-fade between lattices", sample(OrbState::thinking, OrbState::streaming, 0.25f, demo), 9, 14, 0.75f,
         13, 21, 0.25f},
        {"settled", sample(OrbState::thinking, OrbState::streaming, 1.0f, demo), 13, 21, 1, 0, 0, 0},
        {"only the previous state", sample(OrbState::tool, OrbState::done, 0.5f, demo), 2, 4, 1, 0, 0, 0},
        {"from the grain rate", sample(OrbState::tool, std::nullopt, 1, demo), 18, 29, 1, 0, 0, 0},
        {"no demo clock", sample(OrbState::thinking, OrbState::streaming, 0.25f, std::nullopt), 0, 0, 1, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = phoneOrbSubsample(r.s, 0, 0, 1);
        EXPECT_EQ(s.grainN1A, r.n1A);
        EXPECT_EQ(s.grainN2A, r.n2A);
        EXPECT_FLOAT_EQ(s.grainWeightA, r.wA);
        EXPECT_EQ(s.grainN1B, r.n1B);
        EXPECT_EQ(s.grainN2B, r.n2B);
        EXPECT_FLOAT_EQ(s.grainWeightB, r.wB);
        EXPECT_EQ(s.isDemo, r.s.clock.has_value());
        EXPECT_FLOAT_EQ(s.demoPhaseSeconds, r.s.clock ? 12.5f : 0.0f);
        EXPECT_EQ(s.rippleN1, 6);
        EXPECT_EQ(s.rippleN2, 10);
    }
    const PaletteSet& palette = PaletteSet::standard();
    auto resting = phoneOrbSubsample(sample(OrbState::done, OrbState::idle, 0.5f, std::nullopt), 0, 0, 1);
    EXPECT_EQ(resting.curRamp, palette.stoppedRamp(OrbState::done)->phoneOrbRamp());
    EXPECT_EQ(resting.prevRamp, palette.stoppedRamp(OrbState::idle)->phoneOrbRamp());
    auto working = phoneOrbSubsample(sample(OrbState::tool, OrbState::idle, 0.5f, std::nullopt), 0, 0, 1);
    EXPECT_EQ(working.curRamp, palette.ramp(OrbState::tool).phoneOrbRamp());
    EXPECT_EQ(working.prevRamp, palette.ramp(OrbState::idle).phoneOrbRamp());
    EXPECT_FALSE(phoneOrbSubsample(sample(OrbState::tool, std::nullopt, 1, std::nullopt), 0, 0, 1).prevRamp);
}

TEST(PhoneFrameTest, SubsamplesCollapse) {
    PhoneOrbSubsample base;
    base.cx = 0.5f;
    auto shifted = [&](float dcx, float du, float t) {
        PhoneOrbSubsample s = base;
        s.cx += dcx;
        s.du = du;
        s.t = t;
        return s;
    };
    struct Row {
        const char* name;
        std::vector<PhoneOrbSubsample> in;
        size_t kept;
        float t;
    } rows[] = {
        {"identical", {base, base, base, base}, 1, 0},
        {"near: the middle one", {shifted(0, 0, 0), shifted(0.01f, 0, 1), shifted(0.005f, 0, 2), shifted(0, 0, 3)}, 1, 2},
        {"one far", {shifted(0, 0, 0), shifted(0.02f, 0, 1), shifted(0, 0, 2)}, 3, 0},
        {"travelling", {shifted(0, 0, 0), shifted(0, 0.1f, 1)}, 2, 0},
    };
    for (const auto& r : rows) {
        auto subsamples = r.in;
        collapseSubsamples(subsamples);
        ASSERT_EQ(subsamples.size(), r.kept) << r.name;
        EXPECT_EQ(subsamples[0].t, r.t) << r.name;
    }
}

TEST(PhoneFrameTest, SlotsOfAPage) {
    Appearance appearance = Appearance::standard();
    appearance.agentKeypadThemes[AgentKind::codex] = KeypadTheme::neko;
    appearance.brightness = 1.7;
    auto renderer = PhoneRendererFactory::make(appearance, std::nullopt);
    std::vector<KeyContent> keys{
        KeyContent::session(session("a", SessionActivity::thinking)),
        KeyContent::session(session("b", SessionActivity::done)),
        KeyContent::session(session("c", SessionActivity::tool, AgentKind::codex)),
        KeyContent::session(session("d", SessionActivity::empty, AgentKind::codex)),
        KeyContent::notice(Notice{"Update ready", std::nullopt, Notice::Tone::attention}),
        KeyContent::topic(TopicKey{}),
    };
    auto frame = resolvePhoneFrame(*renderer, page(keys), frameTime, std::nullopt, false);
    ASSERT_EQ(frame.slots.size(), 9u);
    const auto* thinking = frame.slots[0].as<PhoneOrbSlot::Orb>();
    ASSERT_TRUE(thinking);
    EXPECT_FALSE(thinking->isStatic);
    EXPECT_GE(thinking->frame, 0);
    EXPECT_EQ(thinking->bgHex, 0x0B0908u);
    EXPECT_EQ(thinking->brightness, 1.0f);
    ASSERT_EQ(thinking->lights.size(), 1u);
    EXPECT_TRUE(thinking->lights[0].isResident);
    for (const auto& s : thinking->lights[0].subsamples) {
        EXPECT_FALSE(s.isDemo);
        EXPECT_EQ(s.grainN1A, 0);
        EXPECT_EQ(s.grainWeightA, 1);
        EXPECT_EQ(s.grainWeightB, 0);
    }
    const auto* done = frame.slots[1].as<PhoneOrbSlot::Orb>();
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->isStatic);
    EXPECT_EQ(done->frame, 0);
    EXPECT_EQ(done->lights[0].subsamples.size(), 1u);
    EXPECT_TRUE(frame.slots[2].as<PhoneOrbSlot::Character>());
    // A character theme with nothing to show is not a character.
    EXPECT_FALSE(frame.slots[3].as<PhoneOrbSlot::Character>());
    EXPECT_TRUE(frame.slots[3].as<PhoneOrbSlot::Empty>() || frame.slots[3].as<PhoneOrbSlot::Orb>());
    EXPECT_TRUE(frame.slots[4].as<PhoneOrbSlot::Special>());
    EXPECT_TRUE(frame.slots[5].as<PhoneOrbSlot::Special>());
    EXPECT_TRUE(frame.slots[8].as<PhoneOrbSlot::Other>());
    EXPECT_TRUE(frame.specialKeys.empty());

    auto withImages = resolvePhoneFrame(*renderer, page(keys), frameTime + 1.0 / 30, std::nullopt, true);
    ASSERT_EQ(withImages.specialKeys.size(), 2u);
    for (const auto& [index, image] : withImages.specialKeys) {
        EXPECT_TRUE(index == 4 || index == 5);
        EXPECT_EQ(image.index, index);
        EXPECT_EQ(image.width, 118);
        EXPECT_EQ(image.height, 118);
        EXPECT_EQ(image.bytesPerRow, 472);
        ASSERT_EQ(image.rgba.size(), 118u * 472u);
        for (size_t b = 3; b < image.rgba.size(); b += 4) ASSERT_EQ(image.rgba[b], 255);
        // The key ground 0x0B0908 in the corner, bytes in R, G, B order.
        EXPECT_EQ(image.rgba[0], 0x0B);
        EXPECT_EQ(image.rgba[1], 0x09);
        EXPECT_EQ(image.rgba[2], 0x08);
    }
}

TEST(PhoneFrameTest, FrameNumbersAndOddTimes) {
    auto renderer = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
    auto layout = page({KeyContent::session(session("a", SessionActivity::thinking))});
    const DemoLoopClock demo = DemoLoopClock::make(DemoLoopProfile::hero60_v1, 10.02, 3);
    auto demoFrame = resolvePhoneFrame(*renderer, layout, frameTime, demo, false);
    const auto* orb = demoFrame.slots[0].as<PhoneOrbSlot::Orb>();
    ASSERT_TRUE(orb);
    EXPECT_EQ(orb->frame, 300);
    EXPECT_TRUE(orb->lights[0].subsamples[0].isDemo);
    // A reference-date time does not fit 32 bits of frames: it wraps, never negative.
    auto live = resolvePhoneFrame(*renderer, layout, frameTime, std::nullopt, false);
    EXPECT_EQ(live.slots[0].as<PhoneOrbSlot::Orb>()->frame,
              int32_t(std::fmod(std::floor(frameTime * 30), 2147483648.0)));
    for (double odd : {std::nan(""), HUGE_VAL, -1.0e300}) {
        auto f = resolvePhoneFrame(*renderer, layout, odd, std::nullopt, true);
        ASSERT_EQ(f.slots.size(), 9u);
        if (const auto* o = f.slots[0].as<PhoneOrbSlot::Orb>()) {
            EXPECT_GE(o->frame, 0);
        }
    }
}

}  // namespace
}  // namespace vazadar
