// The real worker driven with jobs planned from real snapshots.
#include "Vazadar/VazadarApp/DetailTiles/DetailTileRenderWorker.hpp"

#include <gtest/gtest.h>

#include <future>

#include "Vazadar/VazadarApp/DetailTiles/DetailTileSurfaceKey.hpp"
#include "Vazadar/VazadarApp/DetailTiles/FocusViewShapes.hpp"
#include "Vazadar/VazadarApp/Focus/PadFocusBuilder.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

const Date now{800000000};

std::vector<SessionSnapshot> sessions(int count) {
    std::vector<SessionSnapshot> out;
    for (int i = 0; i < count; ++i) {
        auto s = testing::session("s" + std::to_string(i), i,
                                  i % 3 == 0 ? SessionActivity::thinking : SessionActivity::idle, "local",
                                  i % 2 ? AgentKind::codex : AgentKind::claudeCode);
        s.title = "Session " + std::to_string(i);
        s.activitySince = Date{now.secondsSinceReferenceDate - 30 * double(i + 1)};
        s.lastEventAt = now;
        s.messageText = "Message of " + s.title;
        out.push_back(std::move(s));
    }
    return out;
}

DetailTileJob job(int count = 5, int64_t page = 0) {
    DetailTileJob j;
    j.plan = PadLayoutPlanner::plan(sessions(count), page, PadMode::grid());
    j.appearance = Appearance::standard();
    j.time = now.secondsSinceReferenceDate;
    j.layoutIdentity = "map-" + std::to_string(count);
    j.stamp = 42;
    j.still = true;
    return j;
}

const PadTileLayout& phoneA() {
    static const PadTileLayout layout = *PadTileLayout::rect(160, 120, 340, 90);
    return layout;
}
const PadTileLayout& phoneB() {
    static const PadTileLayout layout = *PadTileLayout::rect(120, 120, 540, 100);
    return layout;
}

struct Rig {
    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    DetailTileRenderWorker worker{main, {}, "test", [] { return false; }};
    std::mutex lock;
    std::vector<PopoverPaneOutput> panes;
    std::map<std::string, std::vector<DetailTileRenderWorker::JPEGTiles>> phones;
    std::vector<std::string> phoneMaps;
    std::vector<DetailTileRenderWorker::Images> popovers;
    std::vector<std::pair<PopoverLayoutDescriptor, DetailTileRenderWorker::Images>> layouts;

    Rig() {
        DetailTileRenderWorker::Callbacks callbacks;
        callbacks.onPopover = [this](const PadPlan&, const DetailTileRenderWorker::Images& images) {
            popovers.push_back(images);
        };
        callbacks.onPopoverLayout = [this](const PadPlan&, const PopoverLayoutDescriptor& layout,
                                           const DetailTileRenderWorker::Images& images) {
            layouts.emplace_back(layout, images);
        };
        callbacks.onPhone = [this](const PadTileLayout& layout, const PadPlan&, const std::string& map,
                                   const DetailTileRenderWorker::JPEGTiles& tiles, uint64_t) {
            std::lock_guard guard(lock);
            phones[DetailTileSurfaceKey::phone(layout)].push_back(tiles);
            phoneMaps.push_back(map);
        };
        worker.setCallbacks(callbacks);
    }
    void paneOn() {
        worker.setPaneOutput([this](const PopoverPaneOutput& output) {
            std::lock_guard guard(lock);
            panes.push_back(output);
        });
    }
    // Submits and waits until the worker took it up and finished.
    void send(DetailTileJob j) {
        worker.submit(std::move(j));
        worker.queue().sync([] {});
    }
    // Waits for the worker, then runs what it posted to the main queue.
    void settle() {
        worker.queue().sync([] {});
        main->runPending();
    }
};

void expectJPEGSize(const std::vector<uint8_t>& jpeg, std::pair<int64_t, int64_t> size, const std::string& what) {
    auto decoded = decodeJPEG(jpeg);
    ASSERT_TRUE(decoded) << what;
    EXPECT_EQ(decoded->width, size.first) << what;
    EXPECT_EQ(decoded->height, size.second) << what;
}

TEST(DetailTileRenderWorker, EverySurfaceGetsTilesOfItsSizes) {
    for (PopoverFormFactor formFactor : popoverFormFactorAllCases) {
        SCOPED_TRACE(toString(formFactor));
        Rig rig;
        rig.paneOn();
        const PopoverLayoutDescriptor layout{formFactor, 2.0, 7};
        rig.worker.setPopoverLayout(layout);
        rig.worker.setPhoneLayouts({phoneA(), phoneB()});
        rig.worker.submit(job());
        rig.settle();

        ASSERT_EQ(rig.layouts.size(), 1u);
        EXPECT_EQ(rig.layouts[0].first, layout);
        EXPECT_EQ(rig.layouts[0].second.size(), 9u);
        for (const auto& [key, image] : rig.layouts[0].second) {
            const auto [w, h] = tilePixelSize(formFactor, key, 2.0);
            EXPECT_EQ(image->width(), w) << key;
            EXPECT_EQ(image->height(), h) << key;
        }
        ASSERT_EQ(rig.panes.size(), 1u);
        const auto& pane = rig.panes[0];
        EXPECT_EQ(pane.map, "map-5");
        EXPECT_FALSE(pane.focus);
        ASSERT_EQ(pane.tiles.size(), 9u);
        for (size_t i = 0; i < pane.tiles.size(); ++i) {
            EXPECT_EQ(pane.tiles[i].first, int64_t(i));
            expectJPEGSize(pane.tiles[i].second, tilePixelSize(formFactor, int64_t(i), 2.0), "pane tile");
        }
        for (const PadTileLayout* phone : {&phoneA(), &phoneB()}) {
            const auto& deliveries = rig.phones[DetailTileSurfaceKey::phone(*phone)];
            ASSERT_EQ(deliveries.size(), 1u);
            ASSERT_EQ(deliveries[0].size(), 9u);
            for (const auto& [key, jpeg] : deliveries[0]) expectJPEGSize(jpeg, phone->tileSize(key), "phone tile");
        }
    }
}

TEST(DetailTileRenderWorker, PlainGridTilesHaveTheGridSize) {
    Rig rig;
    rig.worker.setPopoverSize(PopoverSize{100, 80});
    rig.worker.submit(job(9));
    rig.settle();
    ASSERT_EQ(rig.popovers.size(), 1u);
    ASSERT_EQ(rig.popovers[0].size(), 9u);
    for (const auto& [key, image] : rig.popovers[0]) {
        EXPECT_EQ(image->width(), 100) << key;
        EXPECT_EQ(image->height(), 80) << key;
    }
}

TEST(DetailTileRenderWorker, AnIdenticalJobDrawsAndEncodesNothing) {
    Rig rig;
    rig.paneOn();
    rig.worker.setPopoverLayout(PopoverLayoutDescriptor{PopoverFormFactor::keypad, 2.0, 1});
    rig.worker.setPhoneLayouts({phoneA()});
    rig.worker.submit(job());
    const auto first = rig.worker.counts();
    EXPECT_GT(first.composites, 0);
    EXPECT_GT(first.encodes, 0);
    rig.worker.submit(job());
    const auto second = rig.worker.counts();
    EXPECT_EQ(second.composites, first.composites);
    EXPECT_EQ(second.encodes, first.encodes);
    rig.settle();
    ASSERT_EQ(rig.panes.size(), 2u);
    EXPECT_EQ(rig.panes[0].tiles, rig.panes[1].tiles);

    // A new typeface or appearance redraws every tile.
    rig.worker.setDesktopMobileTypeface(TypefacePreset::inter);
    rig.worker.submit(job());
    const auto third = rig.worker.counts();
    EXPECT_GE(third.composites - second.composites, 9 + 9);
    auto dark = job();
    dark.appearance.keypadTheme = KeypadTheme::neko;
    rig.worker.submit(dark);
    EXPECT_GE(rig.worker.counts().composites - third.composites, 9 + 9);
}

TEST(DetailTileRenderWorker, OnlyTheLastOfTheJobsSentWhileBusyLands) {
    Rig rig;
    rig.worker.setPhoneLayouts({phoneA()});
    std::promise<void> release;
    rig.worker.queue().async([gate = release.get_future().share()] { gate.wait(); });
    for (int count : {2, 3, 4}) rig.worker.submit(job(count));
    release.set_value();
    rig.settle();
    EXPECT_EQ(rig.phoneMaps, std::vector<std::string>{"map-4"});
}

TEST(DetailTileRenderWorker, JobsNobodyConsumesAreDropped) {
    Rig rig;
    rig.worker.submit(job());
    rig.worker.setPhoneLayouts({phoneA()});
    rig.worker.setPhoneImageKeys({{phoneA(), {}}});
    EXPECT_FALSE(rig.worker.needsKeyImages());
    rig.worker.submit(job());
    EXPECT_EQ(rig.worker.counts().composites, 0);
    rig.worker.setPhoneImageKeys({{phoneB(), {}}});
    EXPECT_TRUE(rig.worker.needsKeyImages());
}

TEST(DetailTileRenderWorker, PhoneKeySetsLimitTheTiles) {
    Rig rig;
    rig.worker.setPhoneLayouts({phoneA()});
    rig.worker.setPhoneImageKeys({{phoneA(), {1, 0}}});
    rig.worker.submit(job(9));
    rig.settle();
    const auto& deliveries = rig.phones[DetailTileSurfaceKey::phone(phoneA())];
    ASSERT_EQ(deliveries.size(), 1u);
    ASSERT_EQ(deliveries[0].size(), 2u);
    EXPECT_EQ(deliveries[0][0].first, 0);
    EXPECT_EQ(deliveries[0][1].first, 1);
}

TEST(DetailTileRenderWorker, PaneStateOnlySkipsUnchangedJobsUnlessForced) {
    Rig rig;
    rig.paneOn();
    rig.worker.setPaneEncodeOnStateChangeOnly(true);
    rig.worker.setPopoverLayout(PopoverLayoutDescriptor{PopoverFormFactor::landscape, 1.0, 1});
    rig.send(job());
    rig.send(job());
    auto forced = job();
    forced.force = true;
    rig.send(forced);
    rig.send(job(6));
    rig.settle();
    ASSERT_EQ(rig.panes.size(), 3u);
    EXPECT_TRUE(rig.panes[1].forcePublish);
    EXPECT_EQ(rig.panes[2].map, "map-6");
}

TEST(DetailTileRenderWorker, ALaidOutResultForAChangedLayoutIsDropped) {
    Rig rig;
    rig.worker.setPopoverLayout(PopoverLayoutDescriptor{PopoverFormFactor::keypad, 2.0, 1});
    rig.send(job());
    rig.worker.queue().sync([] {});
    rig.worker.setPopoverLayout(PopoverLayoutDescriptor{PopoverFormFactor::keypad, 1.0, 1});
    rig.main->runPending();
    EXPECT_TRUE(rig.layouts.empty());
    rig.send(job());
    rig.settle();
    ASSERT_EQ(rig.layouts.size(), 1u);
    EXPECT_EQ(rig.layouts[0].first.backingScale, 1.0);
}

TEST(DetailTileRenderWorker, DroppingAPhoneLayoutDropsItsTiles) {
    Rig rig;
    rig.worker.setPhoneLayouts({phoneA(), phoneB()});
    rig.send(job());
    const auto before = rig.worker.counts();
    rig.worker.setPhoneLayouts({phoneB()});
    rig.send(job());
    rig.worker.setPhoneLayouts({phoneA(), phoneB()});
    rig.send(job());
    EXPECT_EQ(rig.worker.counts().composites - before.composites, 9);
}

TEST(DetailTileRenderWorker, FocusCanvasShowsTheBackgroundWhereNoTileSits) {
    PadFocusGeometry geometry;
    geometry.width = 60;
    geometry.height = 40;
    geometry.regions = {PadFocusRegion::make(PadFocus::Role::header, 4, PadFocus::Touch::none, 0, 0, 30, 40),
                        PadFocusRegion::make(PadFocus::Role::allow, 0, PadFocus::Touch::tap, 30, 0, 30, 40)};
    TileImage white = makeTileImage(CAIRO_FORMAT_RGB24, 10, 10);
    cairo_t* cr = cairo_create(white.get());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    DetailTileRenderWorker::Tiles tiles;
    tiles[4] = DetailTileLast{{}, std::nullopt, std::nullopt, white, nullptr, false};
    TileImage canvas = DetailTileRenderWorker::composeFocusCanvas(geometry, tiles);
    ASSERT_TRUE(canvas);
    const unsigned char* inside = tilePixel(canvas, 10, 20);
    EXPECT_EQ(inside[0], 255);
    const unsigned char* uncovered = tilePixel(canvas, 45, 20);
    EXPECT_EQ(uncovered[2], 12);
    EXPECT_EQ(uncovered[1], 10);
    EXPECT_EQ(uncovered[0], 9);
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {

PendingApprovalInfo approval() {
    PendingApprovalInfo a;
    a.requestID = "r1";
    a.toolName = "Bash";
    a.commandSummary = "npm test";
    a.command = "npm test -- --watch=false";
    a.requestedAt = Date{now.secondsSinceReferenceDate - 5};
    a.maxAgeSeconds = 600;
    return a;
}

PendingQuestionInfo question() {
    PendingQuestionInfo q;
    q.requestID = "q1";
    q.digest = "d1";
    q.requestedAt = Date{now.secondsSinceReferenceDate - 5};
    q.maxAgeSeconds = 600;
    q.questions = {QuestionSpec{"Which files should I touch?", "Scope", false, {{"Only src", "leave tests"}, {"Everything", ""}}}};
    return q;
}

DetailTileJob focusJob(bool asks) {
    auto all = sessions(4);
    auto& s = all[1];
    s.activity = asks ? SessionActivity::waitingQuestion : SessionActivity::waitingPermission;
    if (asks) s.pendingQuestion = question();
    else s.pendingApproval = approval();
    s.messageText = "I will run the **tests** with `npm test` now.";
    DetailTileJob j = job();
    j.plan = PadLayoutPlanner::plan(all, 0, PadMode::focus(s.uid()));
    return j;
}

TEST(DetailTileRenderWorker, FocusViewsFillTheirRegionsOnEverySurface) {
    for (bool asks : {false, true}) {
        for (PopoverFormFactor formFactor : popoverFormFactorAllCases) {
            SCOPED_TRACE(std::string(toString(formFactor)) + (asks ? " question" : " approval"));
            Rig rig;
            rig.paneOn();
            rig.worker.setPopoverLayout(PopoverLayoutDescriptor{formFactor, 2.0, 3});
            rig.worker.setPhoneLayouts({phoneA()});
            rig.send(focusJob(asks));
            rig.settle();

            ASSERT_EQ(rig.panes.size(), 1u);
            const auto& pane = rig.panes[0];
            ASSERT_TRUE(pane.focus);
            EXPECT_TRUE(pane.tiles.empty());
            EXPECT_EQ(pane.focus->isSplit, formFactor != PopoverFormFactor::keypad);
            ASSERT_TRUE(pane.focusCanvas);
            expectJPEGSize(pane.focusCanvas->jpeg, {pane.focus->width, pane.focus->height}, "focus canvas");

            ASSERT_EQ(rig.layouts.size(), 1u);
            for (const auto& region : pane.focus->regions) {
                auto image = rig.layouts[0].second.find(region.key);
                ASSERT_NE(image, rig.layouts[0].second.end()) << region.key;
                EXPECT_EQ(image->second->width(), region.width);
                EXPECT_EQ(image->second->height(), region.height);
            }

            // Phone: focus regions and placeholders for the rest, in key order.
            const auto& phone = rig.phones[DetailTileSurfaceKey::phone(phoneA())];
            ASSERT_EQ(phone.size(), 1u);
            EXPECT_TRUE(std::is_sorted(phone[0].begin(), phone[0].end(),
                                       [](const auto& a, const auto& b) { return a.first < b.first; }));
            EXPECT_FALSE(phone[0].empty());
            for (const auto& [key, jpeg] : phone[0]) EXPECT_TRUE(decodeJPEG(jpeg)) << key;

            // The same job again draws and encodes nothing.
            const auto before = rig.worker.counts();
            rig.send(focusJob(asks));
            const auto after = rig.worker.counts();
            EXPECT_EQ(after.composites, before.composites);
            EXPECT_EQ(after.encodes, before.encodes);
        }
    }
}

TEST(DetailTileRenderWorker, PlainGridFocusCanvasSizes) {
    struct Case {
        int width;
        int64_t canvasWidth;
    };
    for (const Case c : {Case{100, 306}, Case{20, 62}}) {
        PadFocus focus = *PadFocusBuilder::make(focusJob(false).plan.layout);
        const auto geometry = FocusViewShapes::keypadGeometry(focus, c.width, 50);
        EXPECT_EQ(geometry.width, c.canvasWidth);
        EXPECT_EQ(geometry.height, 150 + (c.canvasWidth - 3 * c.width));
    }
    Rig rig;
    rig.worker.setPopoverSize(PopoverSize{100, 80});
    rig.send(focusJob(true));
    rig.settle();
    ASSERT_EQ(rig.popovers.size(), 1u);
    EXPECT_FALSE(rig.popovers[0].empty());
}

}  // namespace
}  // namespace vazadar
