// The settings window's Agents page over a sample page model: a built-in agent selected, an
// outside adapter waiting for access selected, and the adapter API page; dark and light.
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Agents/AgentsModel.hpp"
#include "Vazadar/VazadarApp/Agents/AgentConfigFolders.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsTab.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

namespace {

AgentsModel sampleModel() {
    AgentsModel model;
    const auto env = AgentConfigFolders::processEnvironment();
    for (const auto& descriptor : AgentDescriptor::builtIns()) {
        AgentPaneModel pane;
        pane.descriptor = descriptor;
        pane.enabled = descriptor.id != AgentKind::zcode;
        pane.toolFound = true;
        pane.files = AgentConfigFolders::integrationDetail(descriptor.id, "~/.local/share/Vazadar", "vazadar", env);
        model.agents.push_back(std::move(pane));
    }
    auto& claude = model.agents[0];
    claude.status = IntegrationStatus::installed("1.4.0");
    claude.hooksDelivering = true;
    for (int i = 0; i < 3; ++i) {
        auto s = testing::session("c" + std::to_string(i), i, i == 1 ? SessionActivity::waitingPermission : SessionActivity::thinking);
        s.title = i == 0 ? "refactor the pager" : i == 1 ? "fix flaky test" : "release notes";
        s.pid = 4000 + i;
        s.receivesHooks = i != 2;
        claude.sessions.push_back(s);
    }
    claude.sessionsPredatingHooks = std::set<int32_t>{4002};
    claude.userHue = 140;
    claude.sources = {{"Claude Code", "~/.local/bin/claude", "2.1.7", true, false},
                      {"Event listener", "private socket", "just now", true, false},
                      {"Session registry", "~/.claude/sessions", "3 live sessions", true, false}};
    model.agents[1].status = IntegrationStatus::needsReview("Review the hooks in Codex");
    model.agents[1].sources = {{"Codex app", "~/Applications/Codex/codex", "running", true, false},
                               {"Threads", "~/.codex", "1 live thread", true, false},
                               {"Optional hooks", "private socket", "no hook yet", false, true}};
    model.agents[3].status = IntegrationStatus::notInstalled();
    model.agents[4].status = IntegrationStatus::error("Could not read config.toml");

    AgentPaneModel bot;
    bot.descriptor = AgentDescriptor::lookup(AgentKind("dev.example.buildbot"));
    bot.descriptor.displayName = "Build Bot";
    bot.descriptor.origin = AgentOrigin::external;
    bot.descriptor.version = "0.3.1";
    bot.descriptor.palette.baseHue = 200;
    bot.descriptor.palette.states = std::map<SessionActivity, uint32_t>{{SessionActivity::thinking, 0x3D8BD9},
                                                                        {SessionActivity::waitingPermission, 0xE0A030}};
    bot.externalAccess = ExternalAdapterAccess::awaitingUser;
    bot.externalRegistered = true;
    bot.toolFound = true;
    bot.externalFingerprint = "sample";
    bot.notes = {"Ignored unknown field: shade", "Colour adjusted for contrast"};
    bot.sources = {{"Registration", "Adapter API", "registered", true, false},
                   {"Last request", "dev.example.buildbot", "just now", true, true},
                   {"Sessions", "links buildbot:", "0 sessions", true, true}};
    model.external.push_back(bot);
    model.endpointLine = "private socket on this computer";
    model.api = {true, AdapterAPIStatus::serving("/home/me/.local/share/Vazadar/adapter-api.json"),
                 "/home/me/.local/share/Vazadar/adapter-api.json"};
    model.diagnostics = HookDiagnosticsReport{{{"transport", "Hook socket", HookDiagnosticState::pass, std::nullopt},
                                               {"claude", "Claude Code hooks", HookDiagnosticState::warning,
                                                std::string("1 session predates the plugin")}}};
    return model;
}

std::unique_ptr<QWidget> agentsPage(const WindowShotContext& context, const AgentKind& selected, bool dark) {
    auto window = std::make_unique<QWidget>();
    Theme::set(window.get(), dark ? Theme::dark() : Theme::light());
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, dark ? Theme::dark().window : Theme::light().window);
    window->setPalette(palette);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(28, 28, 28, 28);
    auto selection = std::make_shared<SettingsSelection>(true);
    selection->select(SettingsTab::agents, selected, std::nullopt, true);
    AgentsTab::Source source;
    source.model = sampleModel;
    AgentsTab::Options options;
    options.still = true;
    options.selection = selection;
    layout->addWidget(new AgentsTab(std::move(source), std::move(options)));
    if (context.fonts) AppFonts::install(window.get(), context.fonts);
    return window;
}

}  // namespace

std::vector<WindowShot> agentsPageShots() {
    std::vector<WindowShot> shots;
    const std::pair<std::string, AgentKind> pages[] = {{"claude", AgentKind::claudeCode},
                                                       {"codex", AgentKind::codex},
                                                       {"adapter", AgentKind("dev.example.buildbot")},
                                                       {"api", AgentsModel::adapterAPISelection()}};
    for (const auto& [name, kind] : pages)
        for (bool dark : {true, false})
            shots.push_back({"agents-" + name + (dark ? "-dark" : "-light"), QSize(1040, 820),
                             [kind, dark](const WindowShotContext& context) { return agentsPage(context, kind, dark); }});
    return shots;
}

}  // namespace vazadar
