#include "Vazadar/VazadarApp/Agents/AgentsTabState.hpp"

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/SessionFocus/RunningApplications.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeIntegration.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeSource.hpp"

namespace vazadar {

namespace {

AgentsRefresher::FactSources factSources(const AppController& controller) {
    AgentsRefresher::FactSources sources;
    sources.hookErrorLog = HookDeliveryLog::fileURL(AppPaths::applicationSupport());
    if (auto dating = std::dynamic_pointer_cast<ClaudeHookSessionDating>(controller.adapterRegistry()->claude()))
        sources.sessionsPredatingHooks = [dating] { return dating->sessionsPredatingHooksPids(); };
    const auto environment = CurrentProcess::environment();
    const auto kimi = environment.find("KIMI_CODE_HOME");
    sources.kimiHome = KimiCodeSource::Options::homeFromEnvironment(
        kimi == environment.end() ? nullptr : kimi->second.c_str(), AppPaths::home());
    sources.runningApps = [applications = std::make_shared<RunningApplications>()](const std::string& id) {
        return static_cast<int64_t>(applications->applications(id).size());
    };
    return sources;
}

}  // namespace

std::shared_ptr<AgentsTabState> AgentsTabState::create(std::shared_ptr<AppController> controller, Options options) {
    auto state = std::shared_ptr<AgentsTabState>(new AgentsTabState(std::move(controller), std::move(options)));
    state->install();
    return state;
}

AgentsTabState::AgentsTabState(std::shared_ptr<AppController> controller, Options options)
    : controller_(std::move(controller)), options_(std::move(options)) {}

AgentsTabState::~AgentsTabState() {
    if (controllerObserver_) controller_->removeChangeObserver(controllerObserver_);
}

void AgentsTabState::install() {
    refresher_ = AgentsRefresher::create(controller_->mainQueue(),
                                         {*options_.locator, options_.factsInterval}, factSources(*controller_));
    std::weak_ptr<AgentsTabState> weak = weak_from_this();
    AgentsActions::Diagnostics diagnostics;
    diagnostics.running = [weak] {
        auto self = weak.lock();
        return self && self->facts_.diagnosticsRunning;
    };
    diagnostics.begin = [weak] {
        if (auto self = weak.lock()) {
            self->facts_.diagnosticsRunning = true;
            self->facts_.diagnostics.reset();
        }
    };
    actions_ = AgentsActions::make(
        controller_,
        [weak] {
            if (auto self = weak.lock()) self->bumpRevision();
        },
        options_.desktop, diagnostics, options_.locator, options_.now);
    controllerObserver_ = controller_->addChangeObserver([weak] {
        if (auto self = weak.lock()) self->changed();
    });
}

void AgentsTabState::changed() { observers_.notify(); }

void AgentsTabState::bumpRevision() {
    ++revision_;
    changed();
}

AgentsModel AgentsTabState::model() const { return AgentsModel::make(*controller_, facts_, options_.now()); }

void AgentsTabState::setDiagnosticsReport(std::optional<HookDiagnosticsReport> report) {
    facts_.diagnosticsRunning = false;
    facts_.diagnostics = std::move(report);
    changed();
}

void AgentsTabState::refreshTools(std::function<void()> done) {
    std::vector<AgentsRefresher::Agent> agents;
    for (const auto& adapter : controller_->adapterRegistry()->adapters()) {
        // Claude Code's command line is the controller's.
        if (adapter->descriptor().id == AgentKind::claudeCode) continue;
        agents.push_back({adapter->descriptor().id, adapter->integration()});
    }
    std::weak_ptr<AgentsTabState> weak = weak_from_this();
    refresher_->locate(std::move(agents), [weak, done](std::vector<AgentsRefresher::Located> results) {
        auto self = weak.lock();
        if (!self) return;
        for (auto& found : results) {
            // Nothing found keeps what an earlier pass found.
            if (!found.location) continue;
            self->facts_.tools[found.kind] = *found.location;
            if (found.version)
                self->facts_.versions[found.kind] = *found.version;
            else
                self->facts_.versions.erase(found.kind);
        }
        self->changed();
        self->controller_->refreshClaudeCodeStatus([weak, done] {
            auto self = weak.lock();
            if (!self) return;
            self->controller_->adapterRegistry()->refreshStatuses([done] {
                if (done) done();
            });
        });
    });
    refreshFacts();
}

void AgentsTabState::refreshFacts() {
    std::weak_ptr<AgentsTabState> weak = weak_from_this();
    refresher_->requestFacts([weak](const AgentsPageFacts& gathered) {
        auto self = weak.lock();
        if (!self) return;
        auto& facts = self->facts_;
        if (facts.runningApps == gathered.runningApps && facts.lastHookError == gathered.lastHookError &&
            facts.sessionsPredatingHooks == gathered.sessionsPredatingHooks &&
            facts.kimiServerRunning == gathered.kimiServerRunning)
            return;
        facts.runningApps = gathered.runningApps;
        facts.lastHookError = gathered.lastHookError;
        facts.sessionsPredatingHooks = gathered.sessionsPredatingHooks;
        facts.kimiServerRunning = gathered.kimiServerRunning;
        self->changed();
    });
}

}  // namespace vazadar
