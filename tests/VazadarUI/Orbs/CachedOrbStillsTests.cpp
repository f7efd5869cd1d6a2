// The shell's still orbs: drawn by the orb raster cache per agent, activity and size, and kept.
#include "Vazadar/VazadarUI/Orbs/CachedOrbStills.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

TEST(CachedOrbStills, EachAgentActivityAndSizeIsDrawnOnceAtItsClampedSize) {
    testing::qtTestApplication();
    CachedOrbStills stills;
    const auto claude = AgentDescriptor::claudeCode();
    const auto codex = AgentDescriptor::codex();
    struct Case {
        SessionActivity activity;
        int pixels;
        int side;
    };
    for (const auto& c : {Case{SessionActivity::thinking, 34, 34}, Case{SessionActivity::done, 28, 28},
                          Case{SessionActivity::idle, 0, 1}, Case{SessionActivity::offline, 4096, 512}}) {
        const QImage image = stills.orbImage(claude, c.activity, c.pixels);
        ASSERT_FALSE(image.isNull()) << c.pixels;
        EXPECT_EQ(image.size(), QSize(c.side, c.side)) << c.pixels;
        const auto drawn = stills.count();
        EXPECT_EQ(stills.orbImage(claude, c.activity, c.pixels).cacheKey(), image.cacheKey()) << "kept, not redrawn";
        EXPECT_EQ(stills.count(), drawn);
    }
    // Another agent or activity is another picture.
    const QImage waiting = stills.orbImage(claude, SessionActivity::waitingPermission, 40);
    const QImage done = stills.orbImage(claude, SessionActivity::done, 40);
    const QImage codexWaiting = stills.orbImage(codex, SessionActivity::waitingPermission, 40);
    EXPECT_NE(waiting, done);
    EXPECT_NE(waiting, codexWaiting);
    EXPECT_EQ(CachedOrbStills::state(codex, SessionActivity::done, 40).agent, AgentKind::codex);
    // One renderer per agent and activity, so no orb is drawn passing from another activity.
    EXPECT_NE(CachedOrbStills::state(claude, SessionActivity::done, 40).identityID,
              CachedOrbStills::state(claude, SessionActivity::thinking, 40).identityID);
}

}  // namespace
}  // namespace vazadar
