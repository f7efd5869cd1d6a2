// The Agents page model and actions over the real controller: its registry, hook server and
// adapter API, in a temporary home.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Vazadar/VazadarApp/Agents/AgentNotices.hpp"
#include "Vazadar/VazadarApp/Agents/AgentsTabState.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/VazadarApp/Controller/AdapterAPIRequest.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;
using Key = VazadarSettingsKey;

// The controller with the adapter API on, a discovery file in a temporary folder and a fake
// codex command line whose lookups are counted.
struct AgentsRig {
    AgentsRig() : rig(options()) {
        rig.defaults->set(Key::adapterAPIEnabled, true);
        writeFile(rig.home.root() / ".local/bin/codex", "#!/bin/sh\nexit 0\n", fs::perms(0755));
        controller = &rig.make();
        controller->start();
    }
    ControllerRigOptions options() {
        ControllerRigOptions o;
        o.autoTakeOver = false;
        o.framesHeld = true;
        o.adjust = [this](AppController::TestConfiguration& test) {
            test.adapterAPIDiscoveryFile = discovery;
            test.locateCodexApp = [this]() -> std::optional<fs::path> {
                ++codexLookups;
                return rig.home.root() / ".local/bin/codex";
            };
        };
        return o;
    }
    std::shared_ptr<AgentsTabState> tab(AgentsDesktop desktop = {}) {
        AgentsTabState::Options o;
        o.desktop = std::move(desktop);
        o.factsInterval = 0;
        return AgentsTabState::create(rig.controller, std::move(o));
    }
    std::string token() const {
        auto file = JSONValue::decode(readFile(discovery));
        return file && file->member("token") ? std::string(*file->member("token")->stringValue()) : "";
    }
    // Registers an outside adapter; its answer's status.
    int registerAdapter(const std::string& kind, const std::string& body) {
        int status = 0;
        std::thread client([&, socket = controller->hookSocketPath(), token = token()] {
            adapterRequest(socket, token, "PUT", "/a/v1/adapters/" + kind, body, &status);
        });
        while (status == 0) rig.main->runUntil([&] { return status != 0; }, 0.005);
        client.join();
        return status;
    }

    TempFolder folder;
    fs::path discovery = folder.path() / "adapter api.json";
    std::atomic<int> codexLookups{0};
    ControllerRig rig;
    AppController* controller = nullptr;
};

const AgentSource& line(const AgentPaneModel& pane, const std::string& title) {
    for (const auto& source : pane.sources)
        if (source.title == title) return source;
    throw std::runtime_error("no line " + title);
}

}  // namespace

namespace fs = std::filesystem;

TEST(AgentsPage, TheModelShowsEachBuiltInAgentFromTheControllerAndTheRefreshersFacts) {
    AgentsRig r;
    auto& controller = *r.controller;
    ASSERT_TRUE(r.rig.runUntil([&] { return controller.hookState().kind == HookServerState::Case::listening ||
                                            controller.hookEndpoint().has_value(); }));
    auto remote = session("r", 1, SessionActivity::thinking, "box");
    controller.handleSessions({session("c", 0, SessionActivity::thinking), remote,
                               session("x", 2, SessionActivity::idle, "local", AgentKind::codex),
                               session("g", 3, SessionActivity::idle, "local", AgentKind::antigravity)});
    AgentsPageFacts facts;
    facts.tools[AgentKind::codex] = r.rig.home.root() / "Apps/Codex/codex";
    facts.versions[AgentKind::codex] = "2.1";
    facts.tools[AgentKind::zcode] = "/opt/zcode/zcode";
    facts.versions[AgentKind::zcode] = "0.9";
    facts.runningApps[AgentKind::codex] = 1;
    facts.runningApps[AgentKind::antigravity] = 1;
    facts.lastHookError = HookDeliveryLog::Entry{7, Date::fromUnix(1'700'000'000)};
    facts.sessionsPredatingHooks = std::set<int32_t>{42};
    const auto model = AgentsModel::make(controller, facts);

    ASSERT_EQ(model.agents.size(), 5u);
    std::vector<std::string> kinds;
    for (const auto& pane : model.agents) kinds.push_back(pane.id().rawValue);
    EXPECT_EQ(kinds, (std::vector<std::string>{"claude-code", "codex", "zcode", "antigravity", "kimi-code"}));

    const auto& claude = model.agents[0];
    EXPECT_EQ(claude.sessions.size(), 2u);  // the remote one too
    EXPECT_EQ(line(claude, "Claude Code"), (AgentSource{"Claude Code", "not found", "missing", false, false}));
    EXPECT_EQ(line(claude, "Session registry").value, "1 live session");
    EXPECT_EQ(line(claude, "Session registry").path, "~/.claude/sessions");
    EXPECT_EQ(claude.lastHookError, facts.lastHookError);
    EXPECT_EQ(claude.sessionsPredatingHooks, facts.sessionsPredatingHooks);
    EXPECT_EQ(claude.files.size(), 2u);
    EXPECT_FALSE(claude.hooksDelivering);
    const auto& listener = line(claude, "Event listener");
    EXPECT_EQ(listener.path, AgentsModel::listenerAddress(controller.hookEndpoint()));
    if (controller.hookState().kind == HookServerState::Case::listening) {
        EXPECT_EQ(listener.value, "no events yet");
        EXPECT_TRUE(listener.ok);
    }

    // Codex: located and running shows "running" even with a version; its hooks are not installed.
    const auto& codex = model.agents[1];
    EXPECT_EQ(line(codex, "Codex app"), (AgentSource{"Codex app", "~/Apps/Codex/codex", "running", true, false}));
    EXPECT_EQ(line(codex, "Threads").value, "1 live thread");
    EXPECT_EQ(line(codex, "Optional hooks").neutral, !line(codex, "Optional hooks").ok);
    EXPECT_FALSE(codex.lastHookError);
    // ZCode: located, not running, its version.
    EXPECT_EQ(line(model.agents[2], "ZCode app").value, "v0.9");
    EXPECT_EQ(line(model.agents[2], "Task files").value, "0 live tasks");
    // Antigravity runs but was not located: "running", not ok.
    EXPECT_EQ(line(model.agents[3], "Antigravity app"), (AgentSource{"Antigravity app", "not found", "running", false, false}));
    EXPECT_EQ(line(model.agents[3], "Conversation index").value, "1 local conversations");
    EXPECT_EQ(line(model.agents[3], "Optional hooks"),
              (AgentSource{"Optional hooks", listener.path, "no hook yet", false, true}));
    // Kimi Code: nothing found.
    EXPECT_EQ(line(model.agents[4], "Kimi Code app"), (AgentSource{"Kimi Code app", "not found", "missing", false, true}));
    EXPECT_EQ(line(model.agents[4], "Optional hooks").value, "not installed");

    EXPECT_TRUE(model.api.enabled);
    EXPECT_EQ(model.api.discoveryPath, r.discovery.string());
    EXPECT_TRUE(model.external.empty());
}

TEST(AgentsPage, AnOutsideAdapterWaitsForTheUserAndAnAllowBindsTheFingerprintThePaneShowed) {
    AgentsRig r;
    auto& controller = *r.controller;
    ASSERT_TRUE(r.rig.runUntil([&] { return controller.adapterAPIStatus().kind == AdapterAPIStatus::Kind::serving; }));
    EXPECT_EQ(r.registerAdapter("dev.example.bot", R"({"name":"Build Bot","palette":{"baseHue":200},"shade":1})"), 201);
    ASSERT_TRUE(r.rig.runUntil([&] { return !controller.externalAdapters().empty(); }));

    auto tab = r.tab();
    auto model = tab->model();
    ASSERT_EQ(model.external.size(), 1u);
    const auto pane = model.external.front();
    EXPECT_EQ(pane.statusSummary(), "Wants access");
    EXPECT_EQ(model.pendingAccessAdapters().size(), 1u);
    EXPECT_EQ(line(pane, "Registration"), (AgentSource{"Registration", "Adapter API", "registered", true, false}));
    EXPECT_EQ(line(pane, "Sessions"), (AgentSource{"Sessions", "links none", "0 sessions", true, true}));
    ASSERT_FALSE(pane.notes.empty());
    EXPECT_EQ(pane.notes.front(), "Ignored unknown field: shade");
    ASSERT_TRUE(pane.externalFingerprint);

    // The adapter registers again with something else before the user answers the old banner.
    EXPECT_GT(r.registerAdapter("dev.example.bot", R"({"name":"Other Bot","palette":{"baseHue":120}})"), 0);
    ASSERT_TRUE(r.rig.runUntil([&] { return controller.externalAdapters().front().descriptor.displayName == "Other Bot"; }));
    const int64_t revision = tab->revision();
    tab->actions().setExternalAllowed(pane, true);
    EXPECT_EQ(tab->revision(), revision + 1);
    // The allow was for the registration shown: the new one is asked about again.
    EXPECT_EQ(controller.tracker()->externalAdapters().front().access, ExternalAdapterAccess::awaitingUser);
    ASSERT_TRUE(controller.appliedExternalPolicy());
    EXPECT_EQ(controller.appliedExternalPolicy()->approved.at("dev.example.bot"), *pane.externalFingerprint);

    // Allowing the current registration lets it in.
    auto current = tab->model().external.front();
    tab->actions().setExternalAllowed(current, true);
    ASSERT_TRUE(r.rig.runUntil([&] { return controller.externalAdapters().front().access == ExternalAdapterAccess::allowed; }));
    EXPECT_EQ(tab->model().external.front().statusSummary(), "Connected");
    EXPECT_TRUE(tab->model().pendingAccessAdapters().empty());

    // An allow with no fingerprint stores nothing.
    auto blind = current;
    blind.externalFingerprint.reset();
    tab->actions().setExternalAllowed(blind, false);
    tab->actions().setExternalAllowed(blind, true);
    EXPECT_EQ(controller.appliedExternalPolicy()->approved.count("dev.example.bot"), 0u);
}

TEST(AgentsPage, RegeneratingTheTokenRewritesTheDiscoveryFileAndSettingsActionsRebuildTheModel) {
    AgentsRig r;
    auto& controller = *r.controller;
    ASSERT_TRUE(r.rig.runUntil([&] { return controller.adapterAPIStatus().kind == AdapterAPIStatus::Kind::serving; }));
    auto tab = r.tab();
    int redraws = 0;
    tab->addObserver([&] { ++redraws; });
    const auto before = r.token();
    tab->actions().regenerateToken();
    EXPECT_FALSE(r.token().empty());
    EXPECT_NE(r.token(), before);
    EXPECT_GE(redraws, 1);
    EXPECT_EQ(controller.adapterAPIStatus().kind, AdapterAPIStatus::Kind::serving);

    // Hues and key styles: clearing one agent's entry leaves the others.
    tab->actions().setHue(AgentKind::codex, 200.0);
    tab->actions().setHue(AgentKind::zcode, 90.0);
    tab->actions().setKeyStyle(AgentKind::codex, KeypadTheme::neko);
    auto model = tab->model();
    EXPECT_EQ(model.pane(AgentKind::codex)->userHue, 200.0);
    EXPECT_EQ(model.pane(AgentKind::codex)->keyStyle, KeypadTheme::neko);
    tab->actions().setHue(AgentKind::codex, std::nullopt);
    tab->actions().setKeyStyle(AgentKind::codex, std::nullopt);
    model = tab->model();
    EXPECT_FALSE(model.pane(AgentKind::codex)->userHue);
    EXPECT_FALSE(model.pane(AgentKind::codex)->keyStyle);
    EXPECT_EQ(model.pane(AgentKind::zcode)->userHue, 90.0);

    tab->actions().setBackgroundSessions(true);
    EXPECT_TRUE(tab->model().showBackgroundSessions);
    tab->actions().setEnabled(AgentKind::zcode, false);
    EXPECT_EQ(tab->model().pane(AgentKind::zcode)->statusSummary(), "Off");

    // Turned off, the page shows the API off.
    tab->actions().setAPIEnabled(false);
    EXPECT_FALSE(tab->model().api.enabled);
    EXPECT_EQ(tab->model().api.status.kind, AdapterAPIStatus::Kind::off);
    // With the API off there is nothing to regenerate and nothing fails.
    tab->actions().regenerateToken();
    EXPECT_FALSE(controller.lastError());
}

TEST(AgentsPage, AnInstallPressedTwiceInOneTurnRunsOneInstaller) {
    AgentsRig r;
    auto& controller = *r.controller;
    auto& registry = *controller.adapterRegistry();
    auto tab = r.tab();
    auto settle = [&] { return r.rig.runUntil([&] { return registry.busy().empty(); }); };
    // The start-up status pass has read Codex's status.
    ASSERT_TRUE(r.rig.runUntil([&] { return registry.status().contains(AgentKind::codex); }));
    ASSERT_TRUE(settle());

    // One install, to learn how many lookups one installer makes.
    r.codexLookups = 0;
    tab->actions().install(AgentKind::codex);
    EXPECT_TRUE(registry.busy().contains(AgentKind::codex));
    ASSERT_TRUE(settle());
    const int single = r.codexLookups;
    ASSERT_GT(single, 0);
    tab->actions().uninstall(AgentKind::codex);
    ASSERT_TRUE(settle());

    r.codexLookups = 0;
    tab->actions().install(AgentKind::codex);
    tab->actions().install(AgentKind::codex);
    ASSERT_TRUE(settle());
    EXPECT_EQ(r.codexLookups, single);
    const auto hooks = JSONValue::decode(readFile(r.rig.home.root() / ".codex/hooks.json"));
    ASSERT_TRUE(hooks);
    EXPECT_EQ(tab->model().pane(AgentKind::codex)->status->kind(), IntegrationStatus::Kind::installed);
}

TEST(AgentsPage, ActionsReachTheDesktopSeamsAndTheReportCarriesTheStatusAndHookError) {
    AgentsRig r;
    std::vector<std::string> opened, launched, copied, feedback;
    AgentsDesktop desktop;
    desktop.openURL = [&](const std::string& url) { opened.push_back(url); };
    desktop.launchApp = [&](const std::string& id) { launched.push_back(id); };
    desktop.copy = [&](const std::string& text) { copied.push_back(text); };
    desktop.openFeedback = [&](const std::string& text) { feedback.push_back(text); };
    auto tab = r.tab(desktop);
    tab->actions().openURL("https://example.com/a");
    tab->actions().copy("text");
    tab->actions().openApp(AgentKind::zcode);  // only Codex opens an app
    tab->actions().openApp(AgentKind::codex);  // no Codex desktop entry here
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a"}));
    EXPECT_EQ(copied, (std::vector<std::string>{"text"}));
    EXPECT_TRUE(launched.empty());
    // The diagnostics run is not wired yet: the action does nothing.
    tab->actions().diagnose();
    EXPECT_FALSE(tab->model().diagnosticsRunning);

    auto pane = *tab->model().pane(AgentKind::zcode);
    pane.descriptor.version = "3";
    pane.lastHookError = HookDeliveryLog::Entry{28, Date::now()};
    tab->actions().reportIssue(pane);
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_TRUE(feedback[0].starts_with("Adapter: ZCode\nAdapter version: 3\nIntegration: Zero-install\n"
                                        "Last hook error: curl exit 28 at "))
        << feedback[0];
    EXPECT_TRUE(feedback[0].ends_with("\n\nWhat happened:\n"));
    EXPECT_EQ(AgentsActions::issueReportText("Claude Code", "", "Installed", std::string()),
              "Adapter: Claude Code\nAdapter version: \nIntegration: Installed\n\nWhat happened:\n");
}

TEST(AgentsPage, TheHookTestCommandReachesTheHookServerThroughThePluginsOwnConfig) {
    ControllerRig rig({.onboarded = false, .autoTakeOver = false});
    writeFile(rig.home.root() / ".local/bin/claude",
              "#!/bin/sh\n"
              "if [ \"$1\" = --version ]; then echo '2.1.7 (Claude Code)'; exit 0; fi\n"
              "if [ \"$2\" = list ]; then echo '[]'; fi\n"
              "exit 0\n",
              fs::perms(0755));
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.runUntil([&] {
        const auto status = controller.adapterRegistry()->status();
        const auto found = status.find(AgentKind::claudeCode);
        return found != status.end() && found->second.kind() == IntegrationStatus::Kind::installed;
    }));
    auto run = [&] {
        ProcessRunRequest request;
        request.executable = "/bin/bash";
        request.arguments = {"-c", AgentNotices::hookTestCommand()};
        request.timeout = 20;
        auto future = ProcessRunner::run(request);
        EXPECT_TRUE(rig.runUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        auto output = future.get();
        return output ? output->stdout : std::string("no output");
    };
    EXPECT_EQ(run(), "200\n");
    controller.shutdown();
    EXPECT_EQ(run(), "000\n");
}
