#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {
namespace {

const std::string trustText = "Trust Vazadar in Codex \xe2\x80\xba Settings \xe2\x80\xba Hooks";

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

IntegrationStatus failed(const IntegrationFailure& failure) { return IntegrationStatus::error(failure.description); }

}  // namespace

#if defined(VAZADAR_DCHECKS) && VAZADAR_DCHECKS
#define VAZADAR_ON_MAIN() \
    if (!main_.isCurrent()) std::abort()
#else
#define VAZADAR_ON_MAIN() ((void)0)
#endif

std::shared_ptr<AdapterRegistry> AdapterRegistry::create(MainQueue& main, std::shared_ptr<PreferencesStore> defaults,
                                                         Tracker tracker, Integrations integrations, std::function<Date()> now) {
    std::shared_ptr<AdapterRegistry> registry(
        new AdapterRegistry(main, std::move(defaults), std::move(tracker), std::move(integrations), std::move(now)));
    registry->wireToggles();
    return registry;
}

AdapterRegistry::AdapterRegistry(MainQueue& main, std::shared_ptr<PreferencesStore> defaults, Tracker tracker,
                                 Integrations integrations, std::function<Date()> now)
    : main_(main), defaults_(std::move(defaults)), tracker_(std::move(tracker)), now_(std::move(now)),
      claude_(integrations.claude), upgradeQueue_(std::make_unique<SerialQueue>("vazadar.adapters.upgrade")) {
    for (const auto& kind : AppPrefs(defaults_).enabledAgents()) enabled_.insert(kind);
    const std::unordered_map<AgentKind, std::shared_ptr<AgentIntegrating>> paired = {
        {AgentKind::claudeCode, integrations.claude}, {AgentKind::codex, integrations.codex},
        {AgentKind::zcode, integrations.zcode},       {AgentKind::antigravity, integrations.antigravity},
        {AgentKind::kimiCode, integrations.kimiCode}};
    for (const auto& descriptor : AgentDescriptor::builtIns()) {
        const auto found = paired.find(descriptor.id);
        auto integration = found == paired.end() ? nullptr : found->second;
        adapters_.push_back(std::make_unique<BuiltinAdapter>(descriptor, integration, enabled_.contains(descriptor.id)));
        workers_[descriptor.id] = std::make_unique<SerialQueue>("vazadar.adapters." + descriptor.id.rawValue);
    }
}

AdapterRegistry::~AdapterRegistry() = default;

void AdapterRegistry::wireToggles() {
    std::weak_ptr<AdapterRegistry> weak = weak_from_this();
    for (auto& adapter : adapters_) {
        adapter->onToggle = [weak](const AgentKind& kind, bool enabled) {
            if (auto self = weak.lock()) self->toggled(kind, enabled);
        };
    }
}

std::string AdapterRegistry::describe(const IntegrationStatus& s) {
    using K = IntegrationStatus::Kind;
    const std::string payload(s.payload().value_or(""));
    switch (s.kind()) {
        case K::installed: return "installed(version: " + inQuotes(payload) + ")";
        case K::needsReview: return "needsReview(" + inQuotes(payload) + ")";
        case K::error: return "error(" + inQuotes(payload) + ")";
        case K::outdated: return "outdated(reason: " + inQuotes(payload) + ")";
        case K::notInstalled: return "notInstalled";
        case K::needsRestartOfSessions: return "needsRestartOfSessions";
        case K::cliNotFound: return "cliNotFound";
    }
    return "";
}

std::string AdapterRegistry::describe(const HookEndpoint& endpoint) {
    if (const auto* socket = endpoint.asUnixSocket()) return "unixSocket(path: " + inQuotes(socket->path) + ")";
    return "tcp(port: " + std::to_string(endpoint.asTCP()->port) + ")";
}

AdapterRegistering::StatusMap AdapterRegistry::status() const { return status_; }
AdapterRegistering::AgentSet AdapterRegistry::busy() const { return busy_; }
AdapterRegistering::AgentSet AdapterRegistry::enabledAgents() const { return enabled_; }
void AdapterRegistry::setOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

void AdapterRegistry::changed() {
    if (onChange_) onChange_();
}

BuiltinAdapter* AdapterRegistry::builtinAdapter(const AgentKind& kind) const {
    for (const auto& adapter : adapters_) {
        if (adapter->descriptor().id == kind) return adapter.get();
    }
    return nullptr;
}

std::optional<AgentDescriptor> AdapterRegistry::adapter(const AgentKind& kind) const {
    if (auto* found = builtinAdapter(kind)) return found->descriptor();
    return std::nullopt;
}

std::optional<IntegrationStatus> AdapterRegistry::reported(const AgentKind& kind) const {
    const auto found = reported_.find(kind);
    if (found == reported_.end()) return std::nullopt;
    return found->second;
}

std::string AdapterRegistry::enabledList() const {
    std::vector<std::string> ids;
    for (const auto& kind : enabled_) ids.push_back(kind.rawValue);
    std::sort(ids.begin(), ids.end());
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) out += (i ? ", " : "") + inQuotes(ids[i]);
    return out + "]";
}

void AdapterRegistry::toggled(const AgentKind& kind, bool enabled) {
    VAZADAR_ON_MAIN();
    upgradeTried_.erase(kind);
    auto disabled = AppPrefs(defaults_).disabledAgents();
    if (enabled) disabled.erase(kind.rawValue);
    else disabled.insert(kind.rawValue);
    defaults_->set("disabledAgents", nlohmann::json(std::vector<std::string>(disabled.begin(), disabled.end())));
    enabled_.clear();
    for (const auto& adapter : adapters_) {
        if (adapter->isEnabled()) enabled_.insert(adapter->descriptor().id);
    }
    if (tracker_.setEnabledAgents) tracker_.setEnabledAgents(std::unordered_set<AgentKind>(enabled_.begin(), enabled_.end()));
    AppLog::info("adapters: " + kind.rawValue + " " + (enabled ? "on" : "off") + ", enabled " + enabledList());
    changed();
}

std::vector<AgentKind> AdapterRegistry::applyEnabledAgents(const AgentSet& wanted) {
    VAZADAR_ON_MAIN();
    std::vector<AgentKind> switchedOn;
    for (const auto& adapter : adapters_) {
        const bool w = wanted.contains(adapter->descriptor().id);
        if (w && !adapter->isEnabled()) switchedOn.push_back(adapter->descriptor().id);
        if (w != adapter->isEnabled()) adapter->setEnabled(w);
    }
    return switchedOn;
}

void AdapterRegistry::setAdapterEnabled(const AgentKind& kind, bool enabled) {
    VAZADAR_ON_MAIN();
    if (auto* found = builtinAdapter(kind)) found->setEnabled(enabled);
}

void AdapterRegistry::setReported(const AgentKind& kind, IntegrationStatus status) {
    VAZADAR_ON_MAIN();
    reported_.insert_or_assign(kind, std::move(status));
}

void AdapterRegistry::publishStatus(const AgentKind& kind) {
    VAZADAR_ON_MAIN();
    std::optional<IntegrationStatus> shown = reported(kind);
    if (kind == AgentKind::codex && shown && shown->kind() == IntegrationStatus::Kind::installed &&
        (codexUnhooked_ || codexReviewSince_)) {
        shown = IntegrationStatus::needsReview(trustText);
    }
    const auto current = status_.find(kind);
    const std::optional<IntegrationStatus> was =
        current == status_.end() ? std::nullopt : std::optional<IntegrationStatus>(current->second);
    if (was == shown) return;
    if (shown) status_.insert_or_assign(kind, *shown);
    else status_.erase(kind);
    changed();
}

void AdapterRegistry::runForAgent(const AgentKind& kind, std::function<void()> work) {
    workers_.at(kind)->async(std::move(work));
}

void AdapterRegistry::refreshStatuses(ServiceCompletion completion) {
    VAZADAR_ON_MAIN();
    // One agent after another, never in parallel.
    auto step = std::make_shared<std::function<void(size_t)>>();
    std::weak_ptr<AdapterRegistry> weak = weak_from_this();
    *step = [weak, step, completion](size_t index) {
        auto self = weak.lock();
        if (!self) return;
        while (index < self->adapters_.size() && !self->adapters_[index]->integration()) ++index;
        if (index >= self->adapters_.size()) {
            callCompletion(completion);
            *step = nullptr;
            return;
        }
        const AgentKind kind = self->adapters_[index]->descriptor().id;
        auto integration = self->adapters_[index]->integration();
        self->runForAgent(kind, [weak, step, integration, kind, index] {
            auto status = integration->status();
            if (auto self = weak.lock()) {
                self->main_.post([weak, step, kind, index, status] {
                    if (auto self = weak.lock()) {
                        self->reported_.insert_or_assign(kind, status);
                        self->publishStatus(kind);
                        if (*step) (*step)(index + 1);
                    }
                });
            }
        });
    };
    (*step)(0);
}

void AdapterRegistry::changeIntegration(const AgentKind& kind, std::function<ChangeResult(AgentIntegrating&)> change,
                                        std::function<void(AdapterRegistry&, const ChangeResult&)> recorded,
                                        ServiceCompletion completion) {
    VAZADAR_ON_MAIN();
    auto* found = builtinAdapter(kind);
    if (!found || !found->integration() || busy_.contains(kind)) {
        callCompletion(completion);
        return;
    }
    busy_.insert(kind);
    changed();
    auto integration = found->integration();
    std::weak_ptr<AdapterRegistry> weak = weak_from_this();
    runForAgent(kind, [weak, integration, kind, change = std::move(change), recorded = std::move(recorded), completion] {
        auto result = change(*integration);
        auto self = weak.lock();
        if (!self) return;
        self->main_.post([weak, kind, result, recorded, completion] {
            auto self = weak.lock();
            if (!self) return;
            self->reported_.insert_or_assign(kind, result ? *result : failed(result.error()));
            if (recorded) recorded(*self, result);
            self->publishStatus(kind);
            self->busy_.erase(kind);
            self->changed();
            callCompletion(completion);
        });
    });
}

void AdapterRegistry::install(const AgentKind& kind, const HookEndpoint& endpoint, const std::optional<std::string>& token,
                              ServiceCompletion completion) {
    VAZADAR_ON_MAIN();
    changeIntegration(
        kind,
        [endpoint, token = token.value_or("")](AgentIntegrating& integration) { return integration.install(endpoint, token); },
        [kind, endpoint](AdapterRegistry&, const ChangeResult& result) {
            if (result) {
                AppLog::info("adapters: " + kind.rawValue + " installed, endpoint " + describe(endpoint));
            } else {
                AppLog::info("adapters: " + kind.rawValue + " install FAILED " + result.error().description);
            }
        },
        std::move(completion));
}

void AdapterRegistry::uninstall(const AgentKind& kind, ServiceCompletion completion) {
    VAZADAR_ON_MAIN();
    changeIntegration(
        kind,
        [](AgentIntegrating& integration) -> ChangeResult {
            auto removed = integration.uninstall();
            return removed ? integration.status() : failed(removed.error());
        },
        nullptr, std::move(completion));
}

void AdapterRegistry::updateHookHealth() {
    VAZADAR_ON_MAIN();
    if (!tracker_.hookHealth) return;
    const AgentHookHealth health = tracker_.hookHealth(AgentKind::codex);
    bool changedNotice = false;
    if (codexReviewSince_ && health.lastHookAt &&
        health.lastHookAt->secondsSinceReferenceDate > codexReviewSince_->secondsSinceReferenceDate) {
        codexReviewSince_.reset();
        changedNotice = true;
    }
    const auto codex = reported(AgentKind::codex);
    const bool unhooked = codex && codex->kind() == IntegrationStatus::Kind::installed && health.unhookedTurnSince.has_value();
    if (unhooked != codexUnhooked_) {
        codexUnhooked_ = unhooked;
        changedNotice = true;
    }
    if (changedNotice) publishStatus(AgentKind::codex);
}

void AdapterRegistry::codexHookTrustNotice() {
    VAZADAR_ON_MAIN();
    codexReviewSince_ = now_();
    publishStatus(AgentKind::codex);
}

void AdapterRegistry::upgradeOutdated(const HookEndpoint& endpoint, const std::string& token, ServiceCompletion completion) {
    VAZADAR_ON_MAIN();
    struct Candidate {
        AgentKind kind;
        std::shared_ptr<AgentIntegrating> integration;
    };
    std::vector<Candidate> candidates;
    for (const auto& adapter : adapters_) {
        const AgentKind& kind = adapter->descriptor().id;
        const auto last = reported(kind);
        if (!enabled_.contains(kind) || !adapter->integration() || upgradeTried_.contains(kind) || busy_.contains(kind) ||
            !last || last->kind() != IntegrationStatus::Kind::outdated) {
            continue;
        }
        candidates.push_back({kind, adapter->integration()});
    }
    if (candidates.empty()) {
        callCompletion(completion);
        return;
    }
    for (const auto& c : candidates) {
        upgradeTried_.insert(c.kind);
        busy_.insert(c.kind);
    }
    changed();
    std::weak_ptr<AdapterRegistry> weak = weak_from_this();
    upgradeQueue_->async([weak, candidates, endpoint, token, completion] {
        std::unordered_map<AgentKind, IntegrationStatus> results;
        if (!endpoint.asTCP()) {
            for (const auto& c : candidates) {
                AppLog::log("adapters: " + c.kind.rawValue + " integration is from an older Vazadar, reinstalling to " +
                            describe(endpoint));
                auto result = c.integration->install(endpoint, token);
                if (result) {
                    results.insert_or_assign(c.kind, *result);
                    AppLog::log("adapters: " + c.kind.rawValue + " reinstalled, " + describe(*result));
                } else {
                    results.insert_or_assign(c.kind, failed(result.error()));
                    AppLog::log("adapters: " + c.kind.rawValue + " automatic reinstall FAILED " + result.error().description);
                }
            }
        }
        auto self = weak.lock();
        if (!self) return;
        self->main_.post([weak, candidates, results, completion] {
            auto self = weak.lock();
            if (!self) return;
            for (const auto& c : candidates) {
                self->busy_.erase(c.kind);
                const auto found = results.find(c.kind);
                if (found != results.end()) {
                    self->reported_.insert_or_assign(c.kind, found->second);
                    if (c.kind == AgentKind::codex && found->second.kind() == IntegrationStatus::Kind::installed) {
                        self->codexReviewSince_ = self->now_();
                    }
                }
                self->publishStatus(c.kind);
            }
            self->changed();
            callCompletion(completion);
        });
    });
}

void AdapterRegistry::reinstallForKeypadApproval(const AgentKind& kind, const HookEndpoint& endpoint, const std::string& token,
                                                 ServiceCompletion completion) {
    VAZADAR_ON_MAIN();
    const auto last = reported(kind);
    using K = IntegrationStatus::Kind;
    const bool rewritable = last && (last->kind() == K::installed || last->kind() == K::needsReview ||
                                     last->kind() == K::outdated || last->kind() == K::needsRestartOfSessions);
    if (!enabled_.contains(kind) || endpoint.asTCP() || !rewritable) {
        callCompletion(completion);
        return;
    }
    changeIntegration(
        kind, [endpoint, token](AgentIntegrating& integration) { return integration.install(endpoint, token); },
        [kind](AdapterRegistry& self, const ChangeResult& result) {
            if (result) {
                AppLog::log("adapters: " + kind.rawValue + " hook rewritten for keypad approval");
                if (kind == AgentKind::codex && result->kind() == IntegrationStatus::Kind::installed) {
                    self.codexReviewSince_ = self.now_();
                }
            } else {
                AppLog::log("adapters: " + kind.rawValue + " keypad-approval reinstall FAILED " + result.error().description);
            }
        },
        std::move(completion));
}

std::unordered_map<AgentKind, AdapterPaletteSpec> AdapterRegistry::agentPalettes(
    const std::unordered_map<AgentKind, double>& hueOverrides, bool anchorAttention,
    const std::vector<AgentDescriptor>& extra) const {
    std::unordered_map<AgentKind, AdapterPaletteSpec> result;
    auto spec = [&](const AgentDescriptor& descriptor) {
        AdapterPaletteSpec out = descriptor.palette;
        if (auto hue = hueOverrides.find(descriptor.id); hue != hueOverrides.end()) {
            out.baseHue = hue->second;
            out.states.reset();
        }
        out.anchorAttention = anchorAttention || out.anchorAttention;
        return out;
    };
    for (const auto& descriptor : AgentDescriptor::builtIns()) result[descriptor.id] = spec(descriptor);
    for (const auto& descriptor : extra) {
        if (!result.contains(descriptor.id)) result[descriptor.id] = spec(descriptor);
    }
    return result;
}

}  // namespace vazadar
