#include "Vazadar/VazadarApp/Agents/AgentsRefresher.hpp"

#include <algorithm>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeServerManager.hpp"

namespace vazadar {

std::shared_ptr<AgentsRefresher> AgentsRefresher::create(std::shared_ptr<MainQueue> main, Options options,
                                                         FactSources sources) {
    return std::shared_ptr<AgentsRefresher>(new AgentsRefresher(std::move(main), std::move(options), std::move(sources)));
}

AgentsRefresher::AgentsRefresher(std::shared_ptr<MainQueue> main, Options options, FactSources sources)
    : main_(std::move(main)),
      options_(std::move(options)),
      sources_(std::move(sources)),
      worker_(std::make_unique<SerialQueue>("vazadar.agents.refresh")) {}

AgentsRefresher::~AgentsRefresher() { worker_->stop(); }

void AgentsRefresher::locate(std::vector<Agent> agents, std::function<void(std::vector<Located>)> done) {
    std::weak_ptr<AgentsRefresher> weak = weak_from_this();
    worker_->async([weak, agents = std::move(agents), done = std::move(done)] {
        auto self = weak.lock();
        if (!self) return;
        std::vector<Located> results;
        for (const auto& agent : agents) {
            Located located{agent.kind, std::nullopt, std::nullopt};
            std::optional<std::filesystem::path> app;
            if (auto id = AgentAppLocator::appIdentifier(agent.kind))
                if (auto found = self->options_.locator.find(*id)) app = found->location;
            std::optional<std::filesystem::path> tool;
            if (agent.integration) tool = agent.integration->locate();
            located.location = tool ? tool : app;
            if (located.location) located.version = AgentAppLocator::version(*located.location);
            results.push_back(std::move(located));
        }
        self->main_->post([weak, results = std::move(results), done] {
            if (weak.lock()) done(results);
        });
    });
}

void AgentsRefresher::requestFacts(std::function<void(const AgentsPageFacts&)> done) {
    pendingDone_ = std::move(done);
    if (scheduled_) return;
    scheduled_ = true;
    const double wait = lastGathered_ ? std::max(0.0, *lastGathered_ + options_.factsInterval - monotonicSeconds()) : 0;
    std::weak_ptr<AgentsRefresher> weak = weak_from_this();
    auto start = [weak] {
        if (auto self = weak.lock()) self->gather();
    };
    if (wait > 0)
        main_->postAfter(wait, start);
    else
        start();
}

void AgentsRefresher::gather() {
    std::weak_ptr<AgentsRefresher> weak = weak_from_this();
    worker_->async([weak] {
        auto self = weak.lock();
        if (!self) return;
        AgentsPageFacts facts;
        const auto& sources = self->sources_;
        if (sources.runningApps) {
            for (const auto& kind : {AgentKind::codex, AgentKind::zcode, AgentKind::antigravity, AgentKind::kimiCode})
                if (auto id = AgentAppLocator::appIdentifier(kind)) facts.runningApps[kind] = sources.runningApps(*id);
        }
        if (!sources.hookErrorLog.empty()) {
            const auto revision = FileRevision::read(sources.hookErrorLog, true);
            if (revision != self->logRevision_) {
                self->logEntry_ = revision ? lastHookError(sources.hookErrorLog) : std::nullopt;
                self->logRevision_ = revision;
            }
            facts.lastHookError = self->logEntry_;
        }
        if (sources.sessionsPredatingHooks) facts.sessionsPredatingHooks = sources.sessionsPredatingHooks();
        if (!sources.kimiHome.empty())
            facts.kimiServerRunning = !KimiCodeServerManager(sources.kimiHome, Date::now).discoverInstances().empty();
        self->main_->post([weak, facts = std::move(facts)] {
            auto self = weak.lock();
            if (!self) return;
            self->scheduled_ = false;
            self->lastGathered_ = monotonicSeconds();
            auto done = std::move(self->pendingDone_);
            self->pendingDone_ = nullptr;
            if (done) done(facts);
        });
    });
}

std::optional<HookDeliveryLog::Entry> AgentsRefresher::lastHookError(const std::filesystem::path& log) {
    auto file = RegularFile::open(log, true);
    if (!file) return std::nullopt;
    const auto size = static_cast<uint64_t>(std::max<int64_t>(file->revision().size, 0));
    const uint64_t offset = size > hookLogTail ? size - hookLogTail : 0;
    auto bytes = file->read(offset, static_cast<size_t>(size - offset));
    if (!bytes) return std::nullopt;
    std::string_view text = *bytes;
    // A tail that starts inside a line drops that piece.
    if (offset > 0) {
        const auto nl = text.find('\n');
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    return HookDeliveryLog::lastEntryIn(text);
}

}  // namespace vazadar
