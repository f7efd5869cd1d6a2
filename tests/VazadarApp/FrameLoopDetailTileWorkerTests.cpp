// The frame loop drives the real detail tile worker: its key sets and plain grid size reach the
// worker, and its pane consumer receives decodable tiles until it is taken away.
#include <gtest/gtest.h>

#include <mutex>

#include "Vazadar/VazadarApp/DetailTiles/DetailTileRenderWorker.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/VazadarApp/FrameLoopRig.hpp"

namespace vazadar::testing {
namespace {

using Mode = FrameLoop::Mode;

struct WorkerRig {
    WorkerRig() {
        auto made = std::make_unique<DetailTileRenderWorker>(main, [] { return int64_t{0}; }, "test.vazadar",
                                                             [] { return false; });
        worker = made.get();
        FrameLoop::Workers workers;
        workers.detailTiles = std::move(made);
        rig = std::make_unique<FrameLoopRig>(std::move(workers));
        rig->setSessions(idleSessions(3));
    }
    // Waits for the worker's queue after the loop's own.
    void settle() {
        FrameLoopTestAccess::sync(*rig->loop);
        worker->queue().sync([] {});
    }
    std::vector<PopoverPaneOutput> outputs() {
        std::lock_guard guard(lock);
        return received;
    }

    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    DetailTileRenderWorker* worker = nullptr;
    std::unique_ptr<FrameLoopRig> rig;
    std::mutex lock;
    std::vector<PopoverPaneOutput> received;
};

TEST(FrameLoopDetailTileWorkerTest, KeySetsAndGridSizeReachTheWorkerAndOnlyChangesBumpTheGeneration) {
    WorkerRig w;
    const auto wide = *PadTileLayout::rect(236, 118, 708, 118);
    const DetailTileWorker::ImageKeys keys{{wide, {0, 4}}};
    const auto generation = w.worker->generation();
    w.rig->loop->setPhoneImageKeys(keys);
    EXPECT_EQ(w.worker->phoneImageKeys(), keys);
    EXPECT_EQ(w.worker->generation(), generation + 1);
    w.rig->loop->setPhoneImageKeys(keys);
    EXPECT_EQ(w.worker->generation(), generation + 1);

    w.rig->loop->setPopoverSize(PopoverSize{120, 80});
    EXPECT_EQ(w.worker->popoverSize(), (PopoverSize{120, 80}));
    w.rig->loop->setPopoverSize(std::nullopt);
    EXPECT_FALSE(w.worker->popoverSize());
}

TEST(FrameLoopDetailTileWorkerTest, PaneConsumerGetsDecodableTilesOfTheLayoutUntilItIsRemoved) {
    WorkerRig w;
    const PopoverLayoutDescriptor layout{PopoverFormFactor::keypad, 1.0, 3};
    w.rig->loop->setPopoverLayout(layout);
    w.rig->loop->setPaneOutput(
        [&w](const PopoverPaneOutput& output) {
            std::lock_guard guard(w.lock);
            w.received.push_back(output);
        },
        false);
    // Phone-only frames render whenever the worker has a layout to draw.
    w.rig->start(Mode::phoneOnly);
    w.rig->step();
    w.settle();

    auto outputs = w.outputs();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].layout, layout);
    EXPECT_FALSE(outputs[0].focus);
    ASSERT_EQ(outputs[0].tiles.size(), 9u);
    for (const auto& [key, jpeg] : outputs[0].tiles) {
        const auto decoded = decodeJPEG(jpeg);
        ASSERT_TRUE(decoded) << "key " << key;
        const auto [width, height] = tilePixelSize(layout.formFactor, key, layout.backingScale);
        EXPECT_EQ(decoded->width, width);
        EXPECT_EQ(decoded->height, height);
    }

    // Without a consumer the pane step publishes nothing more, though jobs still flow.
    const auto requests = w.rig->loop->workCounts().detailTileRequests;
    w.rig->loop->setPaneOutput({}, false);
    w.rig->loop->requestPaneImmediate(true);
    w.rig->step();
    w.settle();
    EXPECT_GT(w.rig->loop->workCounts().detailTileRequests, requests);
    EXPECT_EQ(w.outputs().size(), 1u);
}

}  // namespace
}  // namespace vazadar::testing
