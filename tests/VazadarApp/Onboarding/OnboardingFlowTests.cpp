// The onboarding flow through its actions against the real controller in a temporary home,
// with the keypad simulator and a stand-in `claude` command line.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Onboarding/OnboardingFlow.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::ControllerRig;

// Answers its version, lists no plugins and accepts every other subcommand.
void installFakeClaude(const fs::path& home) {
    testing::writeFile(home / ".local/bin/claude",
                       "#!/bin/sh\n"
                       "if [ \"$1\" = --version ]; then echo '2.1.7 (Claude Code)'; exit 0; fi\n"
                       "if [ \"$2\" = list ]; then echo '[]'; fi\n"
                       "exit 0\n",
                       fs::perms(0755));
}

// A flow over the rig's controller whose window records what it was asked.
struct FlowRig {
    explicit FlowRig(bool onboarded = false) : rig({.onboarded = onboarded, .autoTakeOver = false}) {}

    std::shared_ptr<OnboardingFlow> open() {
        OnboardingFlow::Window window;
        window.close = [this] { ++closes; };
        window.openKeypadSettings = [this] { ++settingsOpened; };
        window.showPopover = [this] { ++popovers; };
        flow = OnboardingFlow::create(rig.controller, window);
        flow->appear();
        return flow;
    }
    // Runs the main queue until everything posted before this call has run.
    void barrier() {
        bool reached = false;
        rig.main->post([&] { reached = true; });
        ASSERT_TRUE(rig.runUntil([&] { return reached; }));
    }
    std::optional<bool> storedDone() {
        if (!rig.defaults->hasStoredValue(AppPrefs::onboardingDoneKey)) return std::nullopt;
        return rig.defaults->boolean(AppPrefs::onboardingDoneKey);
    }
    const OnboardingAgent& agent(const OnboardingModel& model, const AgentKind& kind) {
        for (const auto& a : model.agents)
            if (a.kind() == kind) return a;
        throw std::runtime_error("no agent " + kind.rawValue);
    }

    ControllerRig rig;
    std::shared_ptr<OnboardingFlow> flow;
    int closes = 0, settingsOpened = 0, popovers = 0;
};

TEST(OnboardingFlow, PagesOnlyGoForwardAndStopAtTheLast) {
    FlowRig f;
    f.rig.make();
    auto flow = f.open();
    auto actions = flow->actions();
    EXPECT_EQ(flow->step(), 1);
    actions.next();
    actions.next();
    EXPECT_EQ(flow->step(), 3);
    actions.next();
    EXPECT_EQ(flow->step(), 3);
    EXPECT_FALSE(flow->finished());
}

TEST(OnboardingFlow, ModelFollowsTheController) {
    FlowRig f;
    auto& controller = f.rig.make();
    auto flow = f.open();
    auto model = flow->model();
    EXPECT_EQ(model.endpointLine, "not listening");
    std::vector<AgentKind> kinds;
    for (const auto& a : model.agents) kinds.push_back(a.kind());
    EXPECT_EQ(kinds, AgentKind::builtIns());
    EXPECT_EQ(f.agent(model, AgentKind::claudeCode).detail, "not found  \xC2\xB7  install it, then reopen this window");
    EXPECT_FALSE(f.agent(model, AgentKind::claudeCode).found);

    controller.start();
    ASSERT_TRUE(f.rig.runUntil([&] { return controller.hookEndpoint().has_value(); }));
    EXPECT_EQ(flow->model().endpointLine, "private socket on this computer");
    ASSERT_TRUE(f.rig.runUntil([&] {
        const auto model = flow->model();
        return model.device.has_value() && model.link.is<KeypadLink::Released>();
    }));
    EXPECT_EQ(flow->model().device->name, f.rig.sim->device->identity()->name);
}

TEST(OnboardingFlow, TheLastEnabledAgentStaysOnAndOthersSwitchThroughTheirAdapters) {
    FlowRig f;
    auto& controller = f.rig.make();
    auto flow = f.open();
    auto actions = flow->actions();
    const auto& registry = *controller.adapterRegistry();
    // Down to Claude Code alone.
    for (const auto& kind : AgentKind::builtIns())
        if (kind != AgentKind::claudeCode) actions.setEnabled(kind, false);
    EXPECT_EQ(registry.enabledAgents(), AdapterRegistering::AgentSet{AgentKind::claudeCode});
    EXPECT_FALSE(flow->model().canToggle(AgentKind::claudeCode));

    actions.setEnabled(AgentKind::claudeCode, false);
    EXPECT_TRUE(registry.enabledAgents().contains(AgentKind::claudeCode));

    std::vector<std::pair<std::string, bool>> toggles;
    auto* codex = registry.builtinAdapter(AgentKind::codex);
    auto previous = codex->onToggle;
    codex->onToggle = [&](const AgentKind& kind, bool on) {
        toggles.emplace_back(kind.rawValue, on);
        if (previous) previous(kind, on);
    };
    actions.setEnabled(AgentKind::codex, true);
    EXPECT_TRUE(flow->model().canToggle(AgentKind::claudeCode));
    actions.setEnabled(AgentKind::claudeCode, false);
    EXPECT_EQ(registry.enabledAgents(), AdapterRegistering::AgentSet{AgentKind::codex});
    actions.setEnabled(AgentKind::codex, false);
    EXPECT_EQ(toggles, (std::vector<std::pair<std::string, bool>>{{"codex", true}}));
    EXPECT_TRUE(f.agent(flow->model(), AgentKind::codex).enabled);
    EXPECT_FALSE(f.agent(flow->model(), AgentKind::claudeCode).enabled);
}

TEST(OnboardingFlow, InstallAndRemoveOnlyWhereTheyApply) {
    FlowRig f;
    installFakeClaude(f.rig.home.root());
    auto& controller = f.rig.make();
    controller.start();
    const auto& registry = *controller.adapterRegistry();
    // The first run installs Claude Code by itself and says so.
    ASSERT_TRUE(f.rig.runUntil([&] { return controller.claudeOnboardingNotice().has_value(); }));
    ASSERT_TRUE(f.rig.runUntil([&] { return registry.busy().empty(); }));
    auto flow = f.open();
    auto actions = flow->actions();
    auto claude = f.agent(flow->model(), AgentKind::claudeCode);
    EXPECT_EQ(claude.notice, ClaudeOnboardingNotice::automaticInstall);
    EXPECT_TRUE(claude.showsRemove());
    EXPECT_EQ(claude.statusLabel(), "Installed");
    EXPECT_TRUE(claude.found);
    ASSERT_TRUE(f.rig.runUntil([&] { return controller.cliVersion().has_value(); }));
    EXPECT_EQ(f.agent(flow->model(), AgentKind::claudeCode).detail,
              "2.1.7  \xC2\xB7  " + std::string("~/.local/bin/claude"));

    actions.remove(AgentKind::codex);
    f.barrier();
    EXPECT_TRUE(registry.busy().empty());

    actions.remove(AgentKind::claudeCode);
    ASSERT_TRUE(f.rig.runUntil([&] { return controller.claudeOnboardingNotice() == ClaudeOnboardingNotice::removeDone; }));
    claude = f.agent(flow->model(), AgentKind::claudeCode);
    EXPECT_EQ(claude.status->kind(), IntegrationStatus::Kind::notInstalled);
    EXPECT_TRUE(claude.needsInstall());
    EXPECT_FALSE(claude.showsRemove());
    EXPECT_EQ(claude.detailLine(), "Hooks removed from Claude Code. Click Install to add them again.");

    // A switched-off agent is not installed.
    actions.setEnabled(AgentKind::zcode, false);
    actions.install(AgentKind::zcode);
    f.barrier();
    EXPECT_TRUE(registry.busy().empty());

    // A running install shows as busy, and a second request starts nothing more.
    actions.install(AgentKind::claudeCode);
    EXPECT_TRUE(f.agent(flow->model(), AgentKind::claudeCode).busy);
    EXPECT_EQ(controller.claudeOnboardingNotice(), std::nullopt);
    actions.install(AgentKind::claudeCode);
    ASSERT_TRUE(f.rig.runUntil([&] { return registry.busy().empty(); }));
    claude = f.agent(flow->model(), AgentKind::claudeCode);
    EXPECT_EQ(claude.status->kind(), IntegrationStatus::Kind::installed);
    EXPECT_EQ(claude.statusLabel(), "Installed");
    EXPECT_FALSE(claude.showsRemove());
}

TEST(OnboardingFlow, TakingTheKeypadOverFinishesAndTheKeypadFollows) {
    FlowRig f;
    auto& controller = f.rig.make();
    controller.start();
    ASSERT_TRUE(f.rig.runUntil([&] { return std::holds_alternative<TakeoverState::Released>(f.rig.sim->device->state().value); }));
    auto flow = f.open();
    flow->actions().takeOver();
    EXPECT_TRUE(flow->finished());
    EXPECT_EQ(f.storedDone(), true);
    EXPECT_TRUE(controller.onboardingDone());
    EXPECT_EQ(f.closes, 1);
    ASSERT_TRUE(f.rig.seized());
    ASSERT_TRUE(f.rig.runUntil([&] { return controller.keypadDriving(); }));

    // The window's own close handler does not write the flag again.
    f.rig.defaults->remove(AppPrefs::onboardingDoneKey);
    flow->disappear();
    EXPECT_EQ(f.storedDone(), std::nullopt);
}

TEST(OnboardingFlow, EveryWayOutMarksOnboardingDone) {
    struct Case {
        const char* name;
        std::function<void(OnboardingFlow&)> leave;
        int closes, settings, popovers;
    };
    const Case cases[] = {
        {"not now", [](OnboardingFlow& flow) { flow.actions().notNow(); }, 1, 0, 0},
        {"panel", [](OnboardingFlow& flow) { flow.actions().openPanel(); }, 1, 0, 1},
        {"phone", [](OnboardingFlow& flow) { flow.actions().pairPhone(); }, 1, 1, 0},
        {"window closed on page 1", [](OnboardingFlow& flow) { flow.disappear(); }, 0, 0, 0},
    };
    for (const auto& c : cases) {
        FlowRig f;
        auto& controller = f.rig.make();
        auto flow = f.open();
        EXPECT_EQ(f.storedDone(), false) << c.name;
        c.leave(*flow);
        flow->disappear();
        EXPECT_EQ(f.storedDone(), true) << c.name;
        EXPECT_TRUE(controller.onboardingDone()) << c.name;
        EXPECT_EQ(f.closes, c.closes) << c.name;
        EXPECT_EQ(f.settingsOpened, c.settings) << c.name;
        EXPECT_EQ(f.popovers, c.popovers) << c.name;
        EXPECT_EQ(f.rig.device->seizes.load(), 0) << c.name;
        EXPECT_FALSE(controller.wantsTakeover()) << c.name;
    }
}

}  // namespace
}  // namespace vazadar
