#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "Vazadar/VazadarApp/FrameLoop/FrameLoopFrames.hpp"
#include "Vazadar/VazadarApp/FrameLoop/InertDetailTileWorker.hpp"
#include "tests/VazadarApp/FrameLoopRig.hpp"

namespace vazadar::testing {
namespace {

using Mode = FrameLoop::Mode;

// The frosted renderer, except that the keys it is told to spoil come out as bytes the keypad
// refuses; remembers which keys the loop invalidated.
class SpoilingRenderer final : public KeypadRendering {
public:
    explicit SpoilingRenderer(std::shared_ptr<FrostedKeypadRenderer> inner) : inner_(std::move(inner)) {}

    Appearance appearance() const override { return inner_->appearance(); }
    void setAppearance(const Appearance& appearance) override { inner_->setAppearance(appearance); }
    std::vector<KeyImage> render(const PadLayout& layout, double time) override {
        if (onRender) onRender();
        return spoil(inner_->render(layout, time));
    }
    std::vector<KeyImage> render(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                 double time) override {
        if (onRender) onRender();
        return spoil(inner_->render(layout, clock, time));
    }
    void invalidateKeys(const std::vector<int64_t>& keys) override {
        {
            std::lock_guard guard(lock_);
            invalidated_.push_back(std::set<int64_t>(keys.begin(), keys.end()));
        }
        inner_->invalidateKeys(keys);
    }
    void invalidateAll() override { inner_->invalidateAll(); }

    // Called at the start of every render, on the frame queue.
    std::function<void()> onRender;

    void spoilKeys(std::set<int64_t> keys) {
        std::lock_guard guard(lock_);
        spoiled_ = std::move(keys);
    }
    std::vector<std::set<int64_t>> invalidated() {
        std::lock_guard guard(lock_);
        return invalidated_;
    }
    std::vector<std::set<int64_t>> rendered() {
        std::lock_guard guard(lock_);
        return rendered_;
    }

private:
    std::vector<KeyImage> spoil(std::vector<KeyImage> images) {
        std::lock_guard guard(lock_);
        std::set<int64_t> keys;
        for (auto& image : images) {
            keys.insert(image.index);
            if (spoiled_.contains(image.index)) image.jpeg = {0x00, 0x01, 0x02};
        }
        rendered_.push_back(keys);
        return images;
    }

    std::shared_ptr<FrostedKeypadRenderer> inner_;
    std::mutex lock_;
    std::set<int64_t> spoiled_;
    std::vector<std::set<int64_t>> invalidated_;
    std::vector<std::set<int64_t>> rendered_;
};

TEST(FrameLoopRefusalTest, KeysRefusedInsideAnAcceptedBatchAreDrawnAgainAloneAndNeverRecorded) {
    std::shared_ptr<SpoilingRenderer> spoiling;
    FrameLoopRig rig({}, test::simConfig(), [&](std::shared_ptr<FrostedKeypadRenderer> inner) {
        spoiling = std::make_shared<SpoilingRenderer>(std::move(inner));
        return spoiling;
    });
    ASSERT_TRUE(rig.sim->startAndSeize());
    rig.setSessions(idleSessions(3));
    spoiling->spoilKeys({4});
    rig.start(Mode::drive);
    rig.step();

    auto counts = rig.loop->workCounts();
    EXPECT_EQ(counts.submissions, 1u);
    EXPECT_EQ(counts.rejectedSubmissions, 0u);
    auto recorded = FrameLoopTestAccess::lastJPEG(*rig.loop);
    for (size_t k = 0; k < 9; ++k) EXPECT_EQ(recorded[k].has_value(), k != 4) << k;
    ASSERT_FALSE(spoiling->invalidated().empty());
    EXPECT_EQ(spoiling->invalidated().back(), std::set<int64_t>{4});

    // The next tick draws the refused key alone; unspoiled, it is recorded and shown.
    spoiling->spoilKeys({});
    rig.step();
    EXPECT_EQ(spoiling->rendered().back(), std::set<int64_t>{4});
    recorded = FrameLoopTestAccess::lastJPEG(*rig.loop);
    EXPECT_TRUE(recorded[4]);
    ASSERT_TRUE(rig.sim->sim->waitUntil(
        [&] {
            auto shown = rig.sim->sim->shown();
            return !shown[4].jpeg.empty() && shown[4].jpeg == *recorded[4];
        },
        20));
}

TEST(FrameLoopPaneStateTest, AnImmediateRequestArrivingDuringATickStaysPending) {
    std::shared_ptr<SpoilingRenderer> scripted;
    FrameLoopRig rig({}, test::simConfig(), [&](std::shared_ptr<FrostedKeypadRenderer> inner) {
        scripted = std::make_shared<SpoilingRenderer>(std::move(inner));
        return scripted;
    });
    rig.setSessions(idleSessions(2));
    rig.loop->setPaneStateOnly(true);
    rig.loop->setPopoverLayout(PopoverLayoutDescriptor{PopoverFormFactor::portrait, 2, 1});
    rig.start(Mode::planOnly);
    rig.step();
    ASSERT_EQ(rig.loop->workCounts().rendererPasses, 1u);

    // A request made while the tick renders lands after the tick read the pending request.
    std::atomic<bool> requested = false;
    scripted->onRender = [&] {
        if (!requested.exchange(true)) rig.loop->requestPaneImmediate(false);
    };
    rig.loop->requestPaneImmediate(false);
    FrameLoopTestAccess::sync(*rig.loop);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_TRUE(requested);
    // The first immediate rendered; the one made during it rendered on the tick after.
    EXPECT_EQ(rig.loop->workCounts().rendererPasses, 3u);
    rig.step();
    EXPECT_EQ(rig.loop->workCounts().rendererPasses, 3u);
}

TEST(FrameLoopSessionKeyFramesTest, DrivenFramesCarryTheSharedOrbPictures) {
    FrameLoopRig rig;
    ASSERT_TRUE(rig.sim->startAndSeize());
    rig.setSessions(idleSessions(3));
    rig.loop->setSessionKeyFramesWanted(true);
    rig.start(Mode::drive);
    rig.step();
    std::lock_guard guard(rig.recorder.lock);
    ASSERT_FALSE(rig.recorder.keyFrames.empty());
    const auto& frames = rig.recorder.keyFrames.back();
    EXPECT_TRUE(frames.driving);
    std::set<int64_t> keys;
    for (const auto& [key, image] : frames.images) {
        keys.insert(key);
        ASSERT_TRUE(image);
        EXPECT_GT(image->width(), 0);
    }
    EXPECT_EQ(keys, (std::set<int64_t>{0, 1, 2}));
}

TEST(FrameLoopFramesTest, OrbImagesOnlyForSessionKeysWithAFrame) {
    auto renderer = KeypadRendererFactory::make(Appearance::standard());
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[0] = KeyContent::session(session("a", 0));
    keys[1] = KeyContent::session(session("b", 1));
    keys[2] = KeyContent::notice(Notice{"n", std::nullopt, Notice::Tone::neutral});
    // Without shared orb frames every session key is skipped.
    renderer->render(PadLayout(keys, PadMode::grid()), std::nullopt, 1000);
    EXPECT_TRUE(FrameLoopFrames::sessionKeyOrbImages(keys, *renderer).empty());

    renderer->setOrbFramesWanted(true);
    renderer->invalidateAll();
    renderer->render(PadLayout(keys, PadMode::grid()), std::nullopt, 1001);
    auto images = FrameLoopFrames::sessionKeyOrbImages(keys, *renderer);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].first, 0);
    EXPECT_EQ(images[1].first, 1);
    // A layout without session keys yields nothing, whatever frames the renderer holds.
    EXPECT_TRUE(FrameLoopFrames::sessionKeyOrbImages(PadLayout::empty().keys, *renderer).empty());
}

}  // namespace
}  // namespace vazadar::testing
