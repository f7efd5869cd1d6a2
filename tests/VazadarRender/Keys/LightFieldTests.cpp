#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "VazadarRender/Keys/DitherPattern.hpp"
#include "VazadarRender/Keys/FieldGrid.hpp"
#include "VazadarRender/Keys/NoisePlane.hpp"
#include "VazadarRender/Keys/HubLight.hpp"
#include "VazadarRender/Keys/KeyJob.hpp"
#include "VazadarRender/Keys/KeyWorker.hpp"
#include "VazadarRender/Keys/PreparedField.hpp"
#include "VazadarRender/Orb/HubDesignStudy.hpp"
#include "VazadarRender/Orb/HubWave.hpp"
#include "VazadarRender/Orb/OrbLight.hpp"

using namespace vazadar;

TEST(FieldGrid, StandardGridsAndTaper) {
    const FieldGrid& key = FieldGrid::standardKey();
    EXPECT_EQ(key.n, 118);
    EXPECT_FLOAT_EQ(key.coord[0], 0.5f / 118);
    EXPECT_FLOAT_EQ(key.coord[117], 117.5f / 118);
    EXPECT_FLOAT_EQ(key.tz[0], 0.5f);
    EXPECT_FLOAT_EQ(key.tz[80], 1.0f);
    FieldGrid two = FieldGrid::key(2);
    EXPECT_EQ(two.n, 236);
    EXPECT_FLOAT_EQ(two.floorY, 1.22f);
    EXPECT_EQ(FieldGrid::key(0).n, 0);
    const FieldGrid& panel = FieldGrid::standardPanel();
    FieldGrid same = panel.taperingLastKeyRow(0);
    EXPECT_EQ(same.tz, panel.tz);
    FieldGrid half = panel.taperingLastKeyRow(0.5f);
    for (int64_t i = 0; i < panel.n; ++i) EXPECT_LE(half.tz[i], panel.tz[i]);
}

TEST(NoisePlane, DeterministicAndLoopsEverySixtySeconds) {
    const FieldGrid& g = FieldGrid::standardKey();
    auto a = NoisePlane::grain(g.n, g.coord, 1.5f, 0, 0, 3.25f);
    auto b = NoisePlane::grain(g.n, g.coord, 1.5f, 0, 0, 3.25f);
    EXPECT_EQ(a->plane0, b->plane0);
    EXPECT_EQ(a->plane1, b->plane1);
    auto c = NoisePlane::loopedGrain(g.n, g.coord, 13, 21, 12.5, 4.5f, 1.5f, 0, 0);
    auto d = NoisePlane::loopedGrain(g.n, g.coord, 13, 21, 72.5, 4.5f, 1.5f, 0, 0);
    for (int64_t r = 0; r < g.n; r += 7)
        for (int64_t col = 0; col < g.n; col += 7) {
            EXPECT_NEAR(c->value(r, col), d->value(r, col), 1e-5);
            EXPECT_LE(std::fabs(c->value(r, col)), 1.0f);
        }
    EXPECT_GE(latticeValue(-1, 0, 0), -1.0f);
}

TEST(LightQuantizer, BackgroundStaysExactAndOutputIsDeterministic) {
    std::vector<Quad> light(118 * 118, Quad{linearKeyBackground.r, linearKeyBackground.g, linearKeyBackground.b, 0});
    std::vector<uint32_t> out(118 * 118);
    for (uint32_t seed : {0u, 7u, 123456u}) {
        quantizeLight(light.data(), 118, 0, 0, 118, seed, out.data());
        for (uint32_t px : out) ASSERT_EQ(px, backgroundPixel);
    }
    for (size_t i = 0; i < light.size(); ++i) light[i] = Quad{0.2f + 0.3f * float(i % 97) / 97.0f, 0.1f, 1.5f, 0};
    std::vector<uint32_t> again(out.size());
    quantizeLight(light.data(), 118, 0, 0, 118, 5, out.data());
    quantizeLight(light.data(), 118, 0, 0, 118, 5, again.data());
    EXPECT_EQ(out, again);
    for (uint32_t px : out) {
        EXPECT_GE(px & 0xFF, 254u);  // blue 1.5: 255, or 254 with a low dither
        EXPECT_EQ(px >> 24, 0xFFu);
    }
}

TEST(LightQuantizer, FastBytesMatchTheSRGBDefinition) {
    auto definition = [](float v, float z) {
        if (!(v > 0)) v = 0;
        float e = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
        float q = std::min(std::max(255.0f * e + z + 0.5f, 0.0f), 255.0f);
        return static_cast<int>(q);
    };
    struct Range {
        float lo, hi;
    };
    // The linear toe, the power segment (dark and bright ends), values past 1 and past 2.
    for (const Range& range : {Range{0.0f, 0.0032f}, Range{0.003f, 0.02f}, Range{0.02f, 1.0f}, Range{0.9f, 2.5f}}) {
        uint32_t h = 12345;
        for (int i = 0; i < 200000; ++i) {
            h = h * 1664525u + 1013904223u;
            float v = range.lo + (range.hi - range.lo) * static_cast<float>(h >> 8) / 16777216.0f;
            h = h * 1664525u + 1013904223u;
            float z = 2.0f * static_cast<float>(h >> 8) / 16777216.0f - 1.0f;
            ASSERT_EQ(quantizedByte(v, z), definition(v, z)) << "v " << v << " z " << z;
        }
    }
    for (float v : {-1.0f, 0.0f, std::nanf(""), 1.0f, 2.0f, 1e30f}) EXPECT_EQ(quantizedByte(v, 0.25f), definition(v, 0.25f)) << v;
    for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 3.9999998f, 4.0f})
        for (float z : {-1.0f, 0.0f, 1.0f}) EXPECT_EQ(quantizedByte(v, z), definition(v, z)) << v << " " << z;
    // Offsets that put the sum on a byte boundary or one float step either side, over the
    // power segment: a fast path whose error bound is too tight shows up here first.
    const uint32_t first = std::bit_cast<uint32_t>(0.0031308f) + 1, last = std::bit_cast<uint32_t>(4.0f);
    for (uint32_t bits = first; bits < last; bits += 97) {
        const float v = std::bit_cast<float>(bits);
        const float s = 255.0f * (1.055f * std::pow(v, 0.41666666f) - 0.055f);
        const float onEdge = std::round(s) - 0.5f - s;
        for (float z : {onEdge, std::nextafter(onEdge, -2.0f), std::nextafter(onEdge, 2.0f)})
            ASSERT_EQ(quantizedByte(v, z), definition(v, z)) << "v " << v << " z " << z;
    }
}

TEST(KeyLights, EmptyListIsBackgroundAndSingleLightAverages) {
    const FieldGrid& g = FieldGrid::standardKey();
    std::vector<Quad> buf(118 * 118);
    renderKeyLights({}, g, buf.data());
    EXPECT_FLOAT_EQ(buf[500].r, linearKeyBackground.r);
    KeyLight light;
    FieldSample sample;
    sample.p = SessionOrbLook::light(OrbState::thinking, {}, {}, 1, 1, 1);
    sample.cur = OrbState::thinking;
    light.samples.push_back(sample);
    light.samples.push_back(light.samples.front());
    renderKeyLights({light}, g, buf.data());
    PreparedField single(light.samples[0], g, 0, 0, 0);
    std::vector<Quad> one(118 * 118);
    single.accumulate(0, 118, 0, 118, true, one.data(), 0, 1, {}, 0);
    EXPECT_NEAR(buf[100 * 118 + 59].r, one[100 * 118 + 59].r, 1e-6);
}

TEST(KeyWorker, BrightnessTableAndCharacterDimming) {
    EXPECT_FALSE(brightnessTable(1.0));
    EXPECT_FALSE(brightnessTable(0.9995));
    EXPECT_FALSE(brightnessTable(std::nan("")));
    auto zero = brightnessTable(-1);
    ASSERT_TRUE(zero);
    for (uint8_t v : *zero) EXPECT_EQ(v, 0);
    auto half = brightnessTable(0.5);
    ASSERT_TRUE(half);
    EXPECT_EQ((*half)[255], 188);
    EXPECT_EQ((*half)[128], 92);
    EXPECT_EQ((*half)[0], 0);

    KeyWorker w(1, nullptr);
    EXPECT_EQ(w.side, 118);
    EXPECT_TRUE(std::all_of(w.rgbx.begin(), w.rgbx.end(), [](uint8_t b) { return b == 255; }));
    EXPECT_EQ(w.governorChangedT, -std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < w.characterPixels.size(); ++i) w.characterPixels[i] = static_cast<uint8_t>(i * 7);
    w.dimCharacter(1);
    for (size_t i = 0; i < w.rgbx.size(); ++i)
        ASSERT_EQ(w.rgbx[i], i % 4 == 3 ? 255 : w.characterPixels[i]);
    w.dimCharacter(0);
    EXPECT_EQ(w.pixels()[77], backgroundPixel);
    EXPECT_EQ(w.fillVoid(), 11u | (9u << 8) | (8u << 16));
    EXPECT_EQ(w.encoder.lastError(), "JPEG requires a platform encoder");
}

TEST(RasterHash, EmptyAndBlockTail) {
    EXPECT_EQ(fnv1aMix(nullptr, 0), 0);
    std::vector<uint8_t> a(118 * 118 * 4, 3), b = a;
    EXPECT_EQ(fnv1aMix(a.data(), a.size()), fnv1aMix(b.data(), b.size()));
    b.back() = 4;  // the last trailing word
    EXPECT_NE(fnv1aMix(a.data(), a.size()), fnv1aMix(b.data(), b.size()));
    auto times = hubSampleTimes(4, std::nullopt, 16383.99);
    EXPECT_LT(times[3], 1.0f);
    EXPECT_GT(times[0], 16383.0f);
}

TEST(KeyJobs, ModelNamesAndLastLines) {
    struct Case {
        std::optional<std::string> model;
        std::optional<std::string> name;
    };
    const Case cases[] = {{"claude-opus-4-1-20250805", "opus 4.1"}, {"claude-sonnet-4-5[1m]", "sonnet 4.5"},
                          {"gpt-5-codex", "gpt codex 5"},           {"  claude-3-5-haiku-20241022 ", "haiku 3.5"},
                          {"[beta]", std::nullopt},                 {"gpt-4o", "gpt 4o"},
                          {std::nullopt, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(modelDisplayName(c.model), c.name) << c.model.value_or("none");
    EXPECT_EQ(lastNonEmptyLine(std::string("first\n\n  last  \n\n")), "last");
    EXPECT_EQ(lastNonEmptyLine(std::string("  \n \n")), std::nullopt);
    EXPECT_EQ(viewIdentity(PadMode::subagents("p", 2)), "subagents/2/p");
    EXPECT_EQ(viewIdentity(PadMode::subagentFocus("p", "s", 3)), "helper/p/s");
}

TEST(KeyJobs, PhaseTextsFromSnapshots) {
    SessionSnapshot s;
    s.id = "x";
    s.agent = AgentKind::claudeCode;
    s.host = "local";
    s.activity = SessionActivity::tool;
    s.toolLabel = "Read  main.cpp";
    auto page = buildPhaseText(s, 100, true, true, false, 100);
    EXPECT_EQ(page.line2, "Tool");
    EXPECT_EQ(page.line3, "Read main.cpp");
    auto focus = buildPhaseText(s, 100, false, true, false, 100);
    EXPECT_EQ(focus.line2, "Tool · Read");
    EXPECT_EQ(focus.line3, "main.cpp");

    s.activity = SessionActivity::streaming;
    s.messageText = "one\n\ntwo\tthree";
    EXPECT_EQ(buildPhaseText(s, 100, true, true, false, 42).stream, "one two three");

    SessionSnapshot codex;
    codex.id = "c";
    codex.agent = AgentKind::codex;
    codex.host = "remote-box";
    codex.activity = SessionActivity::waitingPermission;
    codex.statusDetail = "Answer in Codex";
    auto waiting = buildPhaseText(codex, 100, true, true, false, 100);
    EXPECT_EQ(waiting.line2, "Waiting");
    EXPECT_EQ(waiting.line3, "Answer on host");

    SessionSnapshot idle;
    idle.host = "local";
    idle.activity = SessionActivity::idle;
    idle.qualifier = SessionQualifier::hooksNotReceived;
    idle.receivesHooks = false;
    auto text = buildPhaseText(idle, 100, true, true, false, 100);
    if (idle.effectiveQualifier() == SessionQualifier::hooksNotReceived) {
        EXPECT_EQ(text.line3, "No hooks");
    }
}

TEST(KeyJobs, TextFadeAndResidentJob) {
    KeyMemory m;
    m.cur.state = OrbState::thinking;
    m.cur.t0 = 10;
    PhaseText prev;
    prev.state = OrbState::idle;
    m.prev = prev;
    EXPECT_TRUE(SessionJob::make(m, 10.62, std::nullopt).prev);
    EXPECT_FALSE(SessionJob::make(m, 10.64, std::nullopt).prev);
    SessionJob j = SessionJob::make(m, 10.0, std::nullopt);
    EXPECT_FLOAT_EQ(j.textFade(10.0), 0.0f);
    EXPECT_NEAR(j.textFade(10.3), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(j.textFade(10.6), 1.0f);
    m.heldText = prev;
    m.holdUntil = 12;
    EXPECT_FALSE(SessionJob::make(m, 12, std::nullopt).textHold);
}

TEST(OrbLight, EmptyDefaultsBandAndMix) {
    FP e = SessionOrbLook::light(OrbState::empty, {}, {}, 0, 0, -1);
    EXPECT_FLOAT_EQ(e.cs, 0.12f * 1.1f * 1.18f);
    EXPECT_EQ(e.ci, 0);
    FP p;
    p.cx = 0.5f;
    p.cy = 1.0f;
    FP b = SessionOrbLook::banded(p, false);
    EXPECT_FLOAT_EQ(b.cx, 0.5f);
    EXPECT_NEAR(b.cy, 1.0f, 1e-6);
    FP a = SessionOrbLook::light(OrbState::permission, {}, {}, 3, 1, 200);
    FP c = SessionOrbLook::light(OrbState::idle, {}, {}, 3, 1, 200);
    EXPECT_EQ(SessionOrbLook::mix(a, c, false, 0).ci, a.ci);
    EXPECT_EQ(SessionOrbLook::mix(a, c, false, 1).ci, c.ci);
    EXPECT_EQ(SessionOrbLook::mix(a, c, false, 0.5f).rr, a.rr);  // the dark side keeps the lit radius
    // The demo loop repeats every sixty seconds.
    DemoLoopClock d1 = DemoLoopClock::make(DemoLoopProfile::hero60_v1, 12.5, 0);
    DemoLoopClock d2 = DemoLoopClock::make(DemoLoopProfile::hero60_v1, 12.5, 3);
    for (OrbState s : orbStateAllCases)
        EXPECT_EQ(SessionOrbLook::light(s, {}, d1, 0, 2, 5), SessionOrbLook::light(s, {}, d2, 999, 2, 5));
}

TEST(PaletteSet, RampsAccentsAndStoppedRamps) {
    const PaletteSet& p = PaletteSet::standard();
    EXPECT_EQ(p.ramps.size(), 12u);
    EXPECT_EQ(p.accents.size(), 12u);
    EXPECT_EQ(p.stoppedRamps.size(), 3u);
    EXPECT_FALSE(p.characterRamps.count(OrbState::empty));
    const Ramp& empty = p.ramp(OrbState::empty);
    EXPECT_EQ(empty.color(0.5f), empty.color(2.0f));
    const Ramp& thinking = p.ramp(OrbState::thinking);
    EXPECT_EQ(thinking.color(-1), orbBaseColor());
    EXPECT_EQ(thinking.color(0.36f), thinking.col[2]);
    EXPECT_EQ(thinking.color(9), thinking.col.back());
    EXPECT_TRUE(p.stoppedRamp(OrbState::idle)->hasWorkingStops);
    EXPECT_EQ(matchedLuminance(0x123456, {}), 0x123456u);
    EXPECT_EQ(matchedLuminance(0x0B0908, {0xFFFFFF}), 0x0B0908u);
}

TEST(HubWave, LevelsAndSpring) {
    const PaletteSet& p = PaletteSet::standard();
    HubText text;
    text.working = 2;
    auto l = HubWave::levels(text, p);
    EXPECT_DOUBLE_EQ(l[0], 0.5);
    EXPECT_EQ(l[1], 0);
    text.working = 100;
    EXPECT_DOUBLE_EQ(HubWave::levels(text, p)[0], 1.0);
    text.waiting = 1;
    text.errors = 1;
    auto w = HubWave::levels(text, p);
    EXPECT_EQ(w[1], 1);
    EXPECT_EQ(w[2], 0);
    HubWave::Spring spring;
    spring.step(l, false, false, 10);
    spring.step(w, false, false, 10.1);
    EXPECT_TRUE(spring.isMoving());
    auto back = spring.step(l, false, false, 5);  // a step back in time restarts at the target
    EXPECT_EQ(back, l);
    EXPECT_FALSE(spring.isMoving());
}

TEST(HubDesignStudy, ProductionStudyFromSummary) {
    HubSummary summary = HubSummary::make({{SessionActivity::waitingPermission, 1}}, {}, 0, 1, "All", {}, std::nullopt,
                                          {}, std::string("First"));
    HubDesignStudy study = HubDesignStudy::fromSummary(summary);
    EXPECT_EQ(study.direction, HubDesignStudy::Direction::urgency);
    EXPECT_EQ(study.targetName, "First");
    EXPECT_TRUE(study.production);
    EXPECT_FALSE(study.remote);
    EXPECT_EQ(study.destination, "");
    HubWaitingTarget target;
    target.name = "Remote one";
    target.host = "box";
    target.page = 1;
    target.pageCount = 3;
    summary.waitingTarget = target;
    study = HubDesignStudy::fromSummary(summary);
    EXPECT_EQ(study.targetName, "Remote one");
    EXPECT_TRUE(study.remote);
    EXPECT_EQ(study.destination, target.pageLabel());
    EXPECT_EQ(HubDesignStudy::countText(100), "99+");
    EXPECT_EQ(HubDesignStudy::countText(7), "7");
    EXPECT_EQ(fromString<HubDesignStudy::Direction>("map"), HubDesignStudy::Direction::map);
    EXPECT_FALSE(fromString<HubDesignStudy::Direction>("Map"));
}

namespace {

uint64_t bitsHash(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

// Restructured loops must give the same bits: each case's pixels are pinned by their hash.
TEST(LightQuantizer, PixelsStayBitForBit) {
    struct Case {
        const char* name;
        float lo, hi;  // channel values drawn in [lo, hi)
        uint64_t hash;
    };
    const Case cases[] = {
        {"toe and background", 0.0f, 0.0045f, 0xc4b5af3172d585a0ull},
        {"dark power segment", 0.003f, 0.05f, 0x8b7596f6eb5cd053ull},
        {"mid tones", 0.02f, 1.0f, 0xed207367cb27f249ull},
        {"past one and two", 0.9f, 2.6f, 0xc88d07c98972abe6ull},
        {"negative to bright", -0.5f, 1.5f, 0x2c33669589921901ull},
    };
    const LinearRGB& bg = linearKeyBackground;
    for (const Case& c : cases) {
        std::vector<Quad> light(130 * 130);
        uint32_t h = 99;
        auto next = [&] {
            h = h * 1664525u + 1013904223u;
            return c.lo + (c.hi - c.lo) * static_cast<float>(h >> 8) / 16777216.0f;
        };
        for (size_t i = 0; i < light.size(); ++i) {
            light[i] = Quad{next(), next(), next(), 0};
            if (i % 11 == 0) light[i] = Quad{bg.r, bg.g, bg.b, 0};
            if (i % 13 == 0) light[i].g = light[i].r;
        }
        uint64_t hash = 0;
        for (uint32_t seed : {0u, 5u, 0xDEADBEEFu}) {
            std::vector<uint32_t> out(118 * 118);
            quantizeLight(light.data(), 130, 7, 5, 118, seed, out.data());
            hash = hash * 31 + bitsHash(out.data(), out.size() * sizeof(uint32_t));
        }
        EXPECT_EQ(hash, c.hash) << c.name << std::hex << " 0x" << hash;
    }
}

// A shared pattern gives the same pixels as offsets computed in place, for the whole key and
// for a square inside it; a pattern of another seed or too small a square is not used.
TEST(LightQuantizer, SharedDitherPatternGivesTheSamePixels) {
    std::vector<Quad> light(130 * 130);
    uint32_t h = 3;
    for (Quad& q : light) {
        h = h * 1664525u + 1013904223u;
        const float v = static_cast<float>(h >> 8) / 16777216.0f;
        q = Quad{v, 0.5f * v, 0.002f * v, 0};
    }
    DitherPatternCache cache;
    const auto pattern = cache.pattern(9, 118);
    EXPECT_EQ(cache.pattern(9, 118), pattern);
    EXPECT_NE(cache.pattern(10, 118), pattern);
    struct Case {
        const char* name;
        int64_t x, y, count;
        uint32_t seed;
        const DitherPattern* pattern;
    };
    const DitherPattern small(9, 40);
    const Case cases[] = {
        {"whole key", 0, 0, 118, 9, pattern.get()},
        {"inner square", 7, 5, 50, 9, pattern.get()},
        {"other seed", 0, 0, 118, 11, pattern.get()},
        {"pattern too small", 0, 0, 118, 9, &small},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> shared(static_cast<size_t>(c.count * c.count)), own(shared.size());
        quantizeLight(light.data(), 130, c.x, c.y, c.count, c.seed, shared.data(), c.pattern);
        quantizeLight(light.data(), 130, c.x, c.y, c.count, c.seed, own.data());
        EXPECT_EQ(shared, own) << c.name;
    }
}

TEST(KeyLights, LightStaysBitForBit) {
    struct Case {
        OrbState cur;
        std::optional<OrbState> prev;
        float k, tail;
        uint64_t hash;
    };
    const Case cases[] = {
        {OrbState::thinking, std::nullopt, 1, 0, 0xea292edce55aa85aull},
        {OrbState::streaming, OrbState::thinking, 0.4f, 0, 0xcd2656e88a225a52ull},
        {OrbState::tool, std::nullopt, 1, 0.3f, 0x14ce64a2becfb931ull},
        {OrbState::error, OrbState::streaming, 0.7f, 0.2f, 0xac898c07927e0270ull},
        {OrbState::permission, std::nullopt, 1, 0, 0x3e1bf431bac56599ull},
    };
    const FieldGrid& g = FieldGrid::standardKey();
    for (const Case& c : cases) {
        KeyLight light;
        for (int s = 0; s < 3; ++s) {
            FieldSample sample;
            sample.p = SessionOrbLook::light(c.cur, {}, {}, 1, 1, 1);
            sample.cur = c.cur;
            sample.prev = c.prev;
            sample.k = c.k;
            sample.t = 12.5f + 0.01f * static_cast<float>(s);
            light.samples.push_back(sample);
            light.du.push_back(0.01f * static_cast<float>(s));
            light.dv.push_back(-0.005f * static_cast<float>(s));
            light.w.push_back(1.0f - 0.2f * static_cast<float>(s));
        }
        light.seed = 2.5f;
        light.tail = c.tail;
        std::vector<Quad> buf(118 * 118);
        renderKeyLights({light}, g, buf.data());
        const uint64_t hash = bitsHash(buf.data(), buf.size() * sizeof(Quad));
        EXPECT_EQ(hash, c.hash) << toString(c.cur) << std::hex << " 0x" << hash;
    }
}
