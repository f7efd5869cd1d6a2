#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>

#include "tests/VazadarRender/Keys/FrostedKeypadRendererTestAccess.hpp"
#include "VazadarRender/RenderEnvironment.hpp"
#include "tests/VazadarRender/Keys/KeyTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::test;

namespace {

constexpr double baseTime = 800000000.0;  // seconds since 2001

SessionSnapshot snapshot(const std::string& id, SessionActivity activity, double since = baseTime - 30) {
    SessionSnapshot s;
    s.id = id;
    s.agent = AgentKind::claudeCode;
    s.host = "local";
    s.title = "session " + id;
    s.activity = activity;
    s.activitySince = Date{since};
    s.lastEventAt = Date{since};
    s.model = "claude-opus-4-1-20250805";
    switch (activity) {
    case SessionActivity::tool:
        s.toolLabel = "Read  src/main.cpp";
        s.toolKind = ToolKind::read;
        break;
    case SessionActivity::streaming:
        s.messageText = "Refactoring the parser so that every token carries its source range and the errors point "
                        "at the exact column where the input went wrong.";
        s.messageID = "m1";
        break;
    case SessionActivity::done: s.messageText = "All tests pass."; break;
    case SessionActivity::thinking: s.statusDetail = "Planning the change"; break;
    case SessionActivity::waitingPermission: {
        PendingApprovalInfo p;
        p.requestID = "r1";
        p.toolName = "Bash";
        p.commandSummary = "rm -rf build";
        p.requestedAt = Date{baseTime - 5};
        p.maxAgeSeconds = 600;
        s.pendingApproval = p;
        break;
    }
    case SessionActivity::waitingQuestion: {
        PendingQuestionInfo q;
        q.requestID = "q1";
        QuestionSpec spec;
        spec.text = "Which database?";
        spec.header = "DB";
        spec.options = {{"SQLite", ""}, {"Postgres", ""}, {"None", ""}};
        q.questions = {spec};
        q.requestedAt = Date{baseTime - 5};
        q.maxAgeSeconds = 600;
        s.pendingQuestion = q;
        break;
    }
    default: break;
    }
    return s;
}

HubSummary hubSummary() {
    return HubSummary::make({{SessionActivity::thinking, 2}, {SessionActivity::waitingPermission, 1}},
                            {SessionActivity::thinking, SessionActivity::waitingPermission}, 0, 1, "All",
                            {AgentKind::claudeCode, AgentKind::codex}, AgentKind::claudeCode,
                            {{AgentKind::claudeCode, 2}, {AgentKind::codex, 1}}, std::nullopt);
}

std::unique_ptr<FrostedKeypadRenderer> makeRenderer() { return KeypadRendererFactory::make(Appearance::standard()); }

void expectValidImages(const std::vector<KeyImage>& images) {
    for (const auto& img : images) {
        SCOPED_TRACE("key " + std::to_string(img.index));
        EXPECT_LE(img.jpeg.size(), keyPacketBudget);
        EXPECT_TRUE(isBaselineJPEG(img.jpeg));
        auto decoded = decodeJPEG(img.jpeg);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, 118);
        EXPECT_EQ(decoded->height, 118);
    }
}

PadLayout gridOf(std::vector<KeyContent> keys) { return PadLayout(std::move(keys), PadMode::grid()); }

}  // namespace

TEST(FrostedKeypadRenderer, EveryActivityRendersNineFittingJPEGs) {
    const std::vector<std::vector<SessionActivity>> pages = {
        {SessionActivity::idle, SessionActivity::thinking, SessionActivity::tool, SessionActivity::streaming,
         SessionActivity::waitingPermission, SessionActivity::waitingQuestion, SessionActivity::done,
         SessionActivity::error},
        {SessionActivity::offline, SessionActivity::starting, SessionActivity::compacting, SessionActivity::empty},
    };
    auto renderer = makeRenderer();
    double t = baseTime;
    for (const auto& activities : pages) {
        std::vector<KeyContent> keys;
        for (size_t i = 0; i < activities.size(); ++i)
            keys.push_back(KeyContent::session(snapshot("s" + std::to_string(i), activities[i])));
        while (keys.size() < 8) keys.push_back(KeyContent::empty());
        keys.push_back(KeyContent::hub(hubSummary()));
        auto images = renderer->render(gridOf(keys), t);
        EXPECT_EQ(images.size(), 9u);
        expectValidImages(images);
        t += 5;  // a new view moment, no travel context
    }
}

TEST(FrostedKeypadRenderer, UnchangedKeysAreNotReencoded) {
    auto renderer = makeRenderer();
    std::vector<KeyContent> keys = {KeyContent::session(snapshot("a", SessionActivity::offline)),
                                    KeyContent::session(snapshot("b", SessionActivity::done)),
                                    KeyContent::notice(Notice{"Keypad", std::string("Reconnecting"), Notice::Tone::neutral})};
    while (keys.size() < 9) keys.push_back(KeyContent::empty());
    auto layout = gridOf(keys);
    auto first = renderer->render(layout, baseTime);
    ASSERT_EQ(first.size(), 9u);
    auto hashes = FrostedKeypadRendererTestAccess::lastHashes(*renderer);
    auto second = renderer->render(layout, baseTime);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(FrostedKeypadRendererTestAccess::lastHashes(*renderer), hashes);
    // Only the invalidated key comes back; out-of-range indices are ignored.
    renderer->invalidateKeys({-1, 9});
    EXPECT_TRUE(renderer->render(layout, baseTime).empty());
    renderer->invalidateKeys({4});
    auto third = renderer->render(layout, baseTime);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].index, 4);
}

TEST(FrostedKeypadRenderer, SteadyStreamingKeyKeepsItsImageWhenPixelsRepeat) {
    auto renderer = makeRenderer();
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[0] = KeyContent::session(snapshot("a", SessionActivity::thinking));
    auto layout = gridOf(keys);
    auto first = renderer->render(layout, baseTime);
    EXPECT_EQ(first.size(), 9u);
    // A thinking orb moves: the next frame changes only that key.
    auto next = renderer->render(layout, baseTime + 0.5);
    for (const auto& img : next) EXPECT_EQ(img.index, 0);
    expectValidImages(next);
}

TEST(FrostedKeypadRenderer, RasterOnlyPassInvalidatesAndReturnsAllIndices) {
    auto renderer = makeRenderer();
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[2] = KeyContent::session(snapshot("a", SessionActivity::idle));
    auto layout = gridOf(keys);
    EXPECT_EQ(renderer->render(layout, baseTime).size(), 9u);
    auto rasters = renderer->renderRaster(layout, std::nullopt, baseTime);
    EXPECT_EQ(rasters.size(), 9u);
    auto raster = renderer->rasterImage(2);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->width, 118);
    for (size_t i = 3; i < raster->rgba.size(); i += 4) ASSERT_EQ(raster->rgba[i], 255);
}

TEST(FrostedKeypadRenderer, PhoneRendererNeverEncodesButExports) {
    auto renderer = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[0] = KeyContent::session(snapshot("a", SessionActivity::tool));
    auto layout = gridOf(keys);
    EXPECT_TRUE(renderer->render(layout, baseTime).empty());
    for (int64_t scale : {0, 1, -3}) {
        auto images = renderer->exportKeys(layout, scale, baseTime);
        ASSERT_EQ(images.size(), 9u) << scale;
        EXPECT_EQ(images[0].scale, 1);
        EXPECT_EQ(images[0].bytesPerRow, 472);
    }
    auto panel = renderer->exportPanel(layout, 1, baseTime);
    EXPECT_EQ(panel.index, -1);
    EXPECT_EQ(panel.width, 434);
    EXPECT_EQ(panel.bytesPerRow, 1736);
    const uint8_t* gap = &panel.rgba[(0 * 434 + 118) * 4];
    EXPECT_EQ(gap[0], 0);
    EXPECT_EQ(gap[3], 255);
    const uint8_t* key4 = &panel.rgba[(158 * 434 + 158) * 4];
    EXPECT_EQ(key4[0], 11);
    EXPECT_EQ(key4[1], 9);
    EXPECT_EQ(key4[2], 8);
    auto two = renderer->exportKeys(layout, 2, baseTime);
    ASSERT_EQ(two.size(), 9u);
    EXPECT_EQ(two[0].width, 236);
    auto one = renderer->exportKey(snapshot("z", SessionActivity::done), baseTime);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->index, 0);
}

TEST(FrostedKeypadRenderer, ExportScratchesAreBounded) {
    auto renderer = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
    auto layout = gridOf({KeyContent::session(snapshot("a", SessionActivity::idle))});
    for (int64_t scale : {2, 3, 4}) renderer->exportKeys(layout, scale, baseTime);
    EXPECT_LE(FrostedKeypadRendererTestAccess::exportScratchCount(*renderer), 2u);
    // Large scratches (hundreds of megabytes at the top scales) go when their export returns;
    // small ones stay for the next export.
    struct Case {
        int64_t scale;
        size_t kept;
    };
    for (const Case& c : {Case{4, 0}, Case{2, 1}, Case{3, 1}, Case{6, 0}}) {
        auto fresh = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
        auto images = fresh->exportKeys(layout, c.scale, baseTime);
        ASSERT_FALSE(images.empty()) << c.scale;
        EXPECT_EQ(images.front().width, 118 * c.scale);
        EXPECT_EQ(FrostedKeypadRendererTestAccess::exportScratchCount(*fresh), c.kept) << c.scale;
    }
}

TEST(FrostedKeypadRenderer, FocusViewWithApprovalAndQuestionParts) {
    auto renderer = makeRenderer();
    SessionSnapshot s = snapshot("f", SessionActivity::waitingPermission);
    std::vector<KeyContent> keys = {
        KeyContent::focus(s, FocusPart::title()),
        KeyContent::focus(s, FocusPart::status()),
        KeyContent::focus(s, FocusPart::agents()),
        KeyContent::focus(s, FocusPart::text(0)),
        KeyContent::focus(s, FocusPart::approveDeny(ApprovalKeyState())),
        KeyContent::focus(s, FocusPart::approveAllow(ApprovalKeyState(0.4, std::nullopt))),
        KeyContent::focus(s, FocusPart::orb()),
        KeyContent::focus(s, FocusPart::orb()),
        KeyContent::hub(hubSummary()),
    };
    auto images = renderer->render(PadLayout(keys, PadMode::focus(s.uid())), baseTime);
    EXPECT_EQ(images.size(), 9u);
    expectValidImages(images);

    SessionSnapshot q = snapshot("q", SessionActivity::waitingQuestion);
    QuestionOptionTile option;
    option.number = 1;
    option.label = "SQLite";
    QuestionStrip strip;
    strip.header = "DB";
    strip.text = "Which database should the service use for its local cache?";
    strip.count = 1;
    QuestionSendState send;
    send.mode = QuestionSendMode::send;
    send.enabled = true;
    std::vector<KeyContent> qkeys = {
        KeyContent::focus(q, FocusPart::questionText(0, strip)), KeyContent::focus(q, FocusPart::questionText(1, strip)),
        KeyContent::focus(q, FocusPart::questionText(2, strip)), KeyContent::focus(q, FocusPart::questionOption(option)),
        KeyContent::focus(q, FocusPart::questionOther(false, false)), KeyContent::focus(q, FocusPart::questionSend(send)),
        KeyContent::focus(q, FocusPart::orb()), KeyContent::focus(q, FocusPart::orb()), KeyContent::hub(hubSummary())};
    auto layout = PadLayout(qkeys, PadMode::focus(q.uid()));
    expectValidImages(renderer->render(layout, baseTime + 1));
    EXPECT_FLOAT_EQ(FrostedKeypadRendererTestAccess::focusBand(*renderer), 0.0f);
    renderer->render(layout, baseTime + 1.25);
    EXPECT_NEAR(FrostedKeypadRendererTestAccess::focusBand(*renderer), 0.5f, 1e-4);
    renderer->render(layout, baseTime + 1.6);
    EXPECT_FLOAT_EQ(FrostedKeypadRendererTestAccess::focusBand(*renderer), 1.0f);
}

TEST(FrostedKeypadRenderer, SubagentsSummaryAndTopicsRender) {
    auto renderer = makeRenderer();
    SessionSnapshot parent = snapshot("p", SessionActivity::thinking);
    SubagentsSummary summary;
    summary.shown = 2;
    summary.total = 5;
    summary.pageCount = 1;
    std::vector<KeyContent> keys = {KeyContent::session(snapshot("c1", SessionActivity::waitingQuestion)),
                                    KeyContent::session(snapshot("c2", SessionActivity::error))};
    while (keys.size() < 8) keys.push_back(KeyContent::empty());
    keys.push_back(KeyContent::focus(parent, FocusPart::subagentsSummary(summary)));
    auto jobs = FrostedKeypadRendererTestAccess::resolveJobs(
        *renderer, PadLayout(keys, PadMode::subagents(parent.uid(), 0)), std::nullopt, baseTime);
    auto sum = jobs[8].as<SummaryJob>();
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->urgent, OrbState::permission);
    EXPECT_FALSE(sum->text.page);
    EXPECT_FALSE(sum->text.isRemote);
    expectValidImages(renderer->render(PadLayout(keys, PadMode::subagents(parent.uid(), 0)), baseTime));
}

TEST(FrostedKeypadRenderer, TravelMovesOrbAcrossKeys) {
    auto renderer = makeRenderer();
    SessionSnapshot s = snapshot("m", SessionActivity::thinking);
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[0] = KeyContent::session(s);
    renderer->render(gridOf(keys), baseTime);
    keys[0] = KeyContent::empty();
    keys[2] = KeyContent::session(s);
    auto images = renderer->render(gridOf(keys), baseTime + 0.1);
    ASSERT_EQ(FrostedKeypadRendererTestAccess::travels(*renderer).size(), 1u);
    const Travel& travel = FrostedKeypadRendererTestAccess::travels(*renderer)[0];
    EXPECT_EQ(travel.kind, TravelKind::move);
    EXPECT_EQ(travel.fromKey, 0);
    EXPECT_EQ(travel.toKey, 2);
    EXPECT_NEAR(travel.position(travel.t0 + 0.4)[0], 158.0f, 1e-3);
    expectValidImages(images);
    // A frame more than half a second later breaks the travel context.
    renderer->render(gridOf(keys), baseTime + 0.7);
    EXPECT_TRUE(FrostedKeypadRendererTestAccess::travels(*renderer).empty());
}

TEST(FrostedKeypadRenderer, OfflineSessionWithNonFiniteStartDoesNotCrash) {
    auto renderer = makeRenderer();
    SessionSnapshot s = snapshot("o", SessionActivity::offline, std::numeric_limits<double>::infinity());
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[0] = KeyContent::session(s);
    keys[1] = KeyContent::session(snapshot("n", SessionActivity::offline, std::nan("")));
    auto images = renderer->render(gridOf(keys), baseTime);
    expectValidImages(images);
}

TEST(FrostedKeypadRenderer, PropertyChangesInvalidate) {
    auto renderer = makeRenderer();
    std::vector<KeyContent> keys(9, KeyContent::empty());
    auto layout = gridOf(keys);
    EXPECT_EQ(renderer->render(layout, baseTime).size(), 9u);
    renderer->setAppearance(Appearance::standard());
    EXPECT_TRUE(renderer->render(layout, baseTime).empty());
    Appearance dim = Appearance::standard();
    dim.brightness = 0.5;
    renderer->setAppearance(dim);
    EXPECT_EQ(renderer->render(layout, baseTime).size(), 9u);
    renderer->setHubReduceMotion(false);
    EXPECT_EQ(renderer->render(layout, baseTime).size(), 9u);
    renderer->setLegacyHubLayout(true);
    EXPECT_TRUE(renderer->deviceJPEGCompatible());
    EXPECT_FALSE(FrostedKeypadRendererTestAccess::worker(*renderer, 0).encoder.adapter()->cachedTablesEnabled());
    EXPECT_EQ(renderer->render(layout, baseTime).size(), 9u);
    renderer->setLegacyHubLayout(true);
    EXPECT_TRUE(renderer->render(layout, baseTime).empty());
}

TEST(FrostedKeypadRenderer, SeedOfEmptyIdAndOverride) {
    auto renderer = makeRenderer();
    SessionSnapshot s;
    EXPECT_NEAR(FrostedKeypadRendererTestAccess::resolver(*renderer).seed(s), 3.072f, 1e-6);
    FrostedKeypadRendererTestAccess::setSeedOverride(*renderer, [](const SessionSnapshot&) { return 1.25f; });
    EXPECT_EQ(FrostedKeypadRendererTestAccess::resolver(*renderer).seed(s), 1.25f);
}

TEST(FrostedKeypadRenderer, PerformanceSamplesAndCounters) {
    auto renderer = makeRenderer();
    std::vector<KeyContent> keys(9, KeyContent::empty());
    renderer->render(gridOf(keys), baseTime);
    if (!profileStagesFromEnvironment()) {
        for (const auto& [stage, ms] : renderer->stageTimes()) EXPECT_EQ(ms, 0.0) << stage;
    }
    auto counters = renderer->cacheCounters();
    EXPECT_EQ(counters.size(), 5u);
    EXPECT_GE(counters["jpeg_histogram_passes"], 1u);
    EXPECT_EQ(counters["unchanged_keys"], 0u);
    // The same page again: every key is settled without a draw.
    EXPECT_TRUE(renderer->render(gridOf(keys), baseTime).empty());
    EXPECT_EQ(renderer->cacheCounters()["unchanged_keys"], 9u);
    ProcessCPUCounters later{10, 5, 3, 1}, earlier{4, 9, 3, 0};
    ProcessCPUCounters d = later - earlier;
    EXPECT_EQ(d, (ProcessCPUCounters{6, 0, 0, 1}));
    EXPECT_EQ(ProcessCPUCounters::ratio(5, 0), 0.0);
    EXPECT_TRUE(ProcessCPUCounters::sample());
}
