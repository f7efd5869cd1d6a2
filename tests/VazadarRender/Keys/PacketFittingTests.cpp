#include <gtest/gtest.h>

#include "tests/VazadarRender/Keys/KeyTestSupport.hpp"
#include "VazadarRender/Keys/KeyWorker.hpp"

using namespace vazadar;
using namespace vazadar::test;

namespace {

// Fills the worker's light with bright per-pixel noise: the worst case for JPEG size.
void noisyLight(KeyWorker& w, float amplitude, uint32_t seed) {
    uint32_t h = seed * 2654435761u + 1;
    for (auto& q : w.light) {
        auto next = [&] {
            h ^= h << 13;
            h ^= h >> 17;
            h ^= h << 5;
            return static_cast<float>(h & 0xFFFF) / 65535.0f;
        };
        q = Quad{linearKeyBackground.r + amplitude * next(), linearKeyBackground.g + amplitude * next(),
                 linearKeyBackground.b + amplitude * next(), 0};
    }
}

SessionJob thinkingJob(const std::string& uid) {
    SessionJob job;
    job.uid = uid;
    job.cur.state = OrbState::thinking;
    return job;
}

}  // namespace

TEST(PacketFitting, GovernorHoldsTheFirstFittingLevelWithHysteresis) {
    KeyWorker w(1, std::make_shared<KeyJPEGEncoder>());
    KeyWorker::TextPass pass;
    pass.now = 100;
    SessionJob job = thinkingJob("a");
    noisyLight(w, 0.8f, 1);
    auto fit = w.fitSessionKey(job, 0, pass, std::nullopt, 78, std::nullopt);
    ASSERT_TRUE(fit);
    EXPECT_LE(fit->first.size(), keyPacketBudget);
    ASSERT_TRUE(decodeJPEG(fit->first));
    const int64_t held = w.governorHeldLevel;
    EXPECT_GT(held, 1);
    EXPECT_EQ(w.sessionGovernorLevel, held);
    EXPECT_EQ(w.governorChangedT, 100);
    EXPECT_TRUE(w.governorHolds(job));

    // Quieter content: one level brighter fits, but the waits have not passed.
    noisyLight(w, 0.35f, 1);
    pass.now = 100.5;
    ASSERT_TRUE(w.fitSessionKey(job, 0, pass, std::nullopt, 78, std::nullopt));
    EXPECT_EQ(w.governorHeldLevel, held);
    EXPECT_EQ(w.sessionGovernorNeeded, held - 1);
    pass.now = 102.6;
    ASSERT_TRUE(w.fitSessionKey(job, 0, pass, std::nullopt, 78, std::nullopt));
    EXPECT_EQ(w.governorHeldLevel, held - 1);

    // Busier content again: the held level no longer fits and the governor climbs at once.
    noisyLight(w, 1.0f, 2);
    pass.now = 102.7;
    ASSERT_TRUE(w.fitSessionKey(job, 0, pass, std::nullopt, 78, std::nullopt));
    EXPECT_GE(w.governorHeldLevel, held - 1);
    EXPECT_EQ(w.governorChangedT, 102.7);

    // Another state of the same session starts from scratch.
    SessionJob tool = job;
    tool.cur.state = OrbState::tool;
    EXPECT_FALSE(w.governorHolds(tool));
}

TEST(PacketFitting, NothingFitsWithoutQuietVariants) {
    KeyWorker w(1, nullptr);
    KeyWorker::TextPass pass;
    SessionJob job = thinkingJob("b");
    noisyLight(w, 1.0f, 3);
    EXPECT_FALSE(w.fitSessionKey(job, 0, pass, std::nullopt, 78, std::nullopt));
    EXPECT_EQ(w.sessionGovernorNeeded, 51);
    EXPECT_EQ(w.governorSteps, 50);
}

TEST(PacketFitting, TextVariantsAndStartQualities) {
    SessionJob remoteWaiting;
    remoteWaiting.isRemote = true;
    remoteWaiting.cur.state = OrbState::permission;
    auto v = textVariants(remoteWaiting);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_FLOAT_EQ(v.front().alpha, 0.95f);
    EXPECT_FLOAT_EQ(v.back().alpha, 0.55f);
    EXPECT_EQ(sessionStartQuality(remoteWaiting, false), 74);
    SessionJob streaming;
    streaming.cur.state = OrbState::streaming;
    EXPECT_EQ(textVariants(streaming).size(), 5u);
    streaming.isRemote = true;
    EXPECT_EQ(textVariants(streaming).size(), 12u);
    EXPECT_EQ(sessionStartQuality(streaming, false), 62);
    EXPECT_EQ(sessionStartQuality(streaming, true), 78);
    EXPECT_TRUE(textVariants(SessionJob{}).empty());
    EXPECT_EQ(toString(KeyWorker::CharacterFitStep::quietText), "quiet text");
    EXPECT_EQ(fromString<KeyWorker::CharacterFitStep>("last resort"), KeyWorker::CharacterFitStep::lastResort);
    EXPECT_FALSE(fromString<KeyWorker::CharacterFitStep>("lastResort"));
}

TEST(PacketFitting, FocusFitterReadsItsPanelSquare) {
    KeyWorker w(1, std::make_shared<KeyJPEGEncoder>());
    std::vector<Quad> panel(434 * 434, Quad{linearKeyBackground.r, linearKeyBackground.g, linearKeyBackground.b, 0});
    // Noise only inside key 4's square (158...275).
    uint32_t h = 9;
    for (int y = 158; y < 276; ++y)
        for (int x = 158; x < 276; ++x) {
            h = h * 1664525u + 1013904223u;
            float v = static_cast<float>(h >> 16) / 65535.0f;
            panel[y * 434 + x] = Quad{v, 1 - v, v * 0.5f, 0};
        }
    FocusJob job;
    job.index = 4;
    KeyWorker::TextPass pass;
    auto fit = w.fitFocusKey(job, 0, pass, panel.data(), std::nullopt, 78, std::nullopt);
    ASSERT_TRUE(fit);
    EXPECT_LE(fit->first.size(), keyPacketBudget);
    EXPECT_GT(w.governorSteps, 1);
    // Key 0's square is plain background: it fits at the first level.
    KeyWorker other(1, std::make_shared<KeyJPEGEncoder>());
    job.index = 0;
    ASSERT_TRUE(other.fitFocusKey(job, 0, pass, panel.data(), std::nullopt, 78, std::nullopt));
    EXPECT_EQ(other.governorSteps, 1);
}
