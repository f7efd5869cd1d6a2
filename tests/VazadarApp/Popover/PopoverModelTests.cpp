#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Vazadar/VazadarApp/Popover/PopoverModelBuilder.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverUpdate.hpp"
#include "VazadarContracts/Session/AgentCapabilities.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using testing::session;

PadPlan plan(PadMode mode, int64_t page, int64_t pageCount) { return PadPlan(PadLayout({}, std::move(mode)), page, pageCount); }

PadImageRef image(uint8_t shade) {
    const std::vector<uint8_t> rgb(4 * 4 * 3, shade);
    return PadImage::fromRGB(rgb, 4, 4);
}

PopoverDetailTiles tiles(PadPlan tilePlan) {
    return {std::move(tilePlan), PopoverLayoutDescriptor{PopoverFormFactor::keypad, 2.0, 7}, {{0, image(10)}, {8, image(20)}}};
}

TEST(PopoverModelTest, LinkFollowsTakeoverAndReleasedReadsIt) {
    struct Case {
        const char* name;
        std::optional<TakeoverState> takeover;
        KeypadLink link;
        bool released;
    };
    const Case cases[] = {
        {"seized", TakeoverState::seized(), KeypadLink::inControl(), false},
        {"seizing", TakeoverState::seizing(), KeypadLink::seizing(), true},
        {"released", TakeoverState::released(), KeypadLink::released(), true},
        {"disconnected", TakeoverState::disconnected(), KeypadLink::notConnected(), false},
        {"error", TakeoverState::error("Busy <b>"), KeypadLink::failed("Busy <b>"), true},
        {"none", std::nullopt, KeypadLink::notConnected(), false},
    };
    for (const auto& c : cases) {
        PopoverModelSource source;
        source.takeover = c.takeover;
        const auto model = buildPopoverModel(source);
        EXPECT_EQ(model.link, c.link) << c.name;
        EXPECT_EQ(model.keypadReleased(), c.released) << c.name;
    }
    // Without a takeover state the link alone decides.
    PopoverModel bare;
    for (const auto& [link, released] : std::vector<std::pair<KeypadLink, bool>>{
             {KeypadLink::inControl(), false}, {KeypadLink::seizing(), true}, {KeypadLink::failed("x"), true}}) {
        bare.link = link;
        EXPECT_EQ(bare.keypadReleased(), released);
    }
}

TEST(PopoverModelTest, HookLineAndProblem) {
    EXPECT_EQ(popoverHookLine(HookServerState::failed("Port <47800> in use"), std::nullopt), "Port <47800> in use");
    EXPECT_EQ(popoverHookLine(HookServerState::stopped(), std::nullopt), "Hook server stopped");
    EXPECT_EQ(popoverHookLine(HookServerState::listening(47800), HookEndpoint::tcp(47800)),
              "Listening  ·  127.0.0.1:47800");

    PopoverModelSource source;
    source.lastError = "last";
    source.trackerError = "tracker";
    EXPECT_EQ(buildPopoverModel(source).problem, "last");
    source.keypadProblem = "keypad";
    EXPECT_EQ(buildPopoverModel(source).problem, "keypad");
    source = {};
    source.trackerError = "tracker";
    EXPECT_EQ(buildPopoverModel(source).problem, "tracker");
    EXPECT_EQ(buildPopoverModel({}).problem, std::nullopt);
}

TEST(PopoverModelTest, NoticesAndInstallHintsWalkEnabledAdaptersInOrder) {
    auto adapter = [](const char* kind, bool enabled, std::optional<IntegrationStatus> status, bool hooks = true) {
        AgentDescriptor d;
        d.id = AgentKind(kind);
        if (hooks) d.capabilities = AgentCapabilities::hookIntegration;
        return PopoverModelSource::Adapter{d, enabled, std::move(status)};
    };
    PopoverModelSource source;
    source.adapters = {
        adapter("claude-code", false, IntegrationStatus::notInstalled()),
        adapter("codex", true, IntegrationStatus::notInstalled()),
        adapter("zcode", true, IntegrationStatus::notInstalled()),
        adapter("kimi-code", true, IntegrationStatus::notInstalled(), false),
        adapter("antigravity", true, std::nullopt),
        adapter("b", true, IntegrationStatus::needsReview("look at b")),
        adapter("a", true, IntegrationStatus::needsReview("look at a")),
        adapter("c", false, IntegrationStatus::needsReview("hidden")),
    };
    const auto model = buildPopoverModel(source);
    EXPECT_EQ(model.installHints, std::vector<AgentKind>{AgentKind("zcode")});
    EXPECT_EQ(model.agentNotices,
              (std::vector<AgentNotice>{{AgentKind("b"), "look at b"}, {AgentKind("a"), "look at a"}}));
}

TEST(PopoverModelTest, PadOffloadShowsOnlyWithoutKeypadPhoneOrDismissal) {
    struct Case {
        std::optional<std::string> device;
        int64_t phones;
        bool dismissed;
        bool visible;
    };
    const Case cases[] = {
        {std::nullopt, 0, false, true},
        {std::nullopt, 0, true, false},
        {std::nullopt, 1, false, false},
        {"MX Creative Keypad", 0, false, false},
    };
    for (const auto& c : cases) {
        PopoverModelSource source;
        source.deviceName = c.device;
        source.phonesConnected = c.phones;
        source.padOffloadDismissed = c.dismissed;
        const auto model = buildPopoverModel(source);
        EXPECT_EQ(model.padOffloadVisible, c.visible);
        EXPECT_EQ(model.phoneConnected, c.phones > 0);
    }
}

TEST(PopoverModelTest, DetailTilesFitTheKeypadPlan) {
    const auto gridPage2 = plan(PadMode::grid(), 2, 4);
    const auto gridPage3 = plan(PadMode::grid(), 3, 4);
    const auto focusA = plan(PadMode::focus("a"), 0, 1);
    const auto focusB = plan(PadMode::focus("b"), 0, 1);
    struct Case {
        const char* name;
        PadPlan tilePlan;
        PadPlan keypad;
        bool tilesShown;
        std::optional<PadPlan> presented;
    };
    const Case cases[] = {
        {"same plan", gridPage2, gridPage2, true, std::nullopt},
        {"grid moved on a page", gridPage2, gridPage3, false, std::nullopt},
        {"grid same page, other keys", gridPage2, PadPlan(PadLayout({KeyContent{}}, PadMode::grid()), 2, 4), true,
         std::nullopt},
        {"focus left for another session", focusA, focusB, true, focusA},
        {"focus opened from the grid", gridPage2, focusA, false, std::nullopt},
        {"subagents on the same page", plan(PadMode::subagents("p", 0), 0, 2), plan(PadMode::subagents("p", 0), 0, 2),
         true, std::nullopt},
    };
    for (const auto& c : cases) {
        PopoverModelSource source;
        source.keypadSnapshot = c.keypad;
        source.popoverDetailTiles = tiles(c.tilePlan);
        const auto model = buildPopoverModel(source);
        EXPECT_EQ(model.detailTiles.has_value(), c.tilesShown) << c.name;
        EXPECT_EQ(model.presentedPlan, c.presented) << c.name;
        EXPECT_EQ(model.effectivePlan(), c.presented.value_or(c.keypad)) << c.name;
        EXPECT_EQ(model.layout.generation, 7u) << c.name;
    }
    PopoverModelSource none;
    none.keypadSnapshot = gridPage2;
    none.popoverLayout.generation = 3;
    const auto model = buildPopoverModel(none);
    EXPECT_FALSE(model.detailTiles);
    EXPECT_EQ(model.layout.generation, 3u);
}

TEST(PopoverModelTest, PreviewMustMatchTheKeypadPlan) {
    const auto shown = plan(PadMode::grid(), 0, 1);
    const auto other = plan(PadMode::grid(), 1, 2);
    const auto popoverImage = image(1);
    const auto keypadImage = image(2);
    PopoverModelSource source;
    source.keypadSnapshot = shown;
    source.popoverLayoutPreview = std::pair{other, popoverImage};
    source.keypadLayoutPreview = std::pair{shown, keypadImage};
    EXPECT_EQ(buildPopoverModel(source).keypadPreview, keypadImage);
    source.popoverLayoutPreview = std::pair{shown, popoverImage};
    EXPECT_EQ(buildPopoverModel(source).keypadPreview, popoverImage);
    source.keypadLayoutPreview = std::pair{other, keypadImage};
    source.popoverLayoutPreview.reset();
    EXPECT_EQ(buildPopoverModel(source).keypadPreview, nullptr);
}

TEST(PopoverModelTest, EffectivePlanWithoutSnapshotPlansTheGrid) {
    PopoverModelSource source;
    source.sessions = {session("a", 0, SessionActivity::thinking, "local", AgentKind::codex), session("b", 9)};
    const auto model = buildPopoverModel(source);
    EXPECT_EQ(model.effectivePlan().pageCount, 2);
    EXPECT_EQ(model.effectivePlan().layout.mode, PadMode::grid());
    EXPECT_EQ(model.approvalAgents, (std::unordered_set<AgentKind>{AgentKind::codex, AgentKind::claudeCode}));
    EXPECT_EQ(model.tileStyle, PopoverTileStyle::detail);
    source.usesDetailTiles = false;
    EXPECT_EQ(buildPopoverModel(source).tileStyle, PopoverTileStyle::mirror);
}

TEST(PopoverModelTest, UpdateNoticeHiddenWhileAnUpdateIsReady) {
    PopoverModelSource source;
    source.updateNotice = BetaUpdateNotice{"2.0", "https://vazadar.app/download", std::nullopt};
    EXPECT_TRUE(buildPopoverModel(source).updateAvailable);
    source.updateState.value = UpdateState::Ready{"2.0"};
    EXPECT_FALSE(buildPopoverModel(source).updateAvailable);
}

TEST(PopoverUpdateTest, SummaryProgressAndReleaseNotes) {
    struct Case {
        const char* name;
        UpdateState state;
        const char* summary;
        std::optional<std::string> progress;
    };
    const Case cases[] = {
        {"idle", {UpdateState::Idle{}}, "Vazadar 1.4.2 installed", std::nullopt},
        {"checking", {UpdateState::Checking{}}, "Vazadar 1.4.2 installed · Checking for updates…", "Checking for Updates…"},
        {"downloading", {UpdateState::Downloading{}}, "Vazadar 1.4.2 installed · Downloading update…", "Downloading Update…"},
        {"installing", {UpdateState::Installing{}}, "Vazadar 1.4.2 installed · Preparing update…", "Installing Update…"},
        {"up to date", {UpdateState::UpToDate{}}, "Vazadar 1.4.2 is up to date", std::nullopt},
        {"failed", {UpdateState::Failed{"No network"}}, "Vazadar 1.4.2 installed · No network", std::nullopt},
        {"ready", {UpdateState::Ready{"2.0"}}, "Vazadar 1.4.2 installed · Vazadar 2.0 is ready — Install and relaunch",
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto update = PopoverUpdate::make(c.state, "1.4.2", std::nullopt, {});
        EXPECT_EQ(update.summaryLine(), c.summary) << c.name;
        EXPECT_EQ(update.progressTitle, c.progress) << c.name;
        EXPECT_EQ(update.ready, c.state.is<UpdateState::Ready>()) << c.name;
    }

    const UpdateState ready{UpdateState::Ready{"2.0"}};
    auto notes = [&](std::optional<std::string> message, const char* version = "2.0") {
        return PopoverUpdate::make(ready, "1.0", BetaUpdateNotice{version, "https://x", std::move(message)}, {}).whatsNew;
    };
    EXPECT_EQ(notes(" \n\t "), std::nullopt);
    EXPECT_EQ(notes(std::nullopt), std::nullopt);
    EXPECT_EQ(notes("Faster", "2.1"), std::nullopt);
    EXPECT_EQ(notes("\n Faster keys \n"), (WhatsNewOffer{"2.0", "Faster keys"}));
    EXPECT_EQ(PopoverUpdate::make({UpdateState::Checking{}}, "1.0", BetaUpdateNotice{"2.0", "https://x", "Faster"}, {})
                  .whatsNew,
              std::nullopt);
}

}  // namespace
}  // namespace vazadar
