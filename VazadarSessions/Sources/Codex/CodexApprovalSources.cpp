#include "VazadarSessions/Sources/Codex/CodexApprovalSources.hpp"

#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalEndpoint.hpp"

namespace vazadar {

namespace {

const std::string local(localHost);

}  // namespace

CodexApprovalSources::CodexApprovalSources(Settings settings) : settings_(std::move(settings)) {
    if (!settings_.fences) settings_.fences = std::make_shared<CodexApprovalFences>();
}

void CodexApprovalSources::log(const std::string& line) const {
    if (settings_.log) settings_.log(line);
}

std::shared_ptr<CodexApprovalSource> CodexApprovalSources::make(Options options, const std::string& host,
                                                                const std::string& token, const std::string& prefix) {
    std::weak_ptr<CodexApprovalSources> weak = weak_from_this();
    options.diagnostic = [weak, prefix](const std::string& line) {
        if (auto self = weak.lock()) self->log(prefix + line);
    };
    auto post = settings_.post;
    return std::make_shared<CodexApprovalSource>(
        std::move(options), [weak, post, host, token](const CodexApprovalSource::Output& output) {
            post([weak, host, token, output] {
                if (auto self = weak.lock()) self->accept(host, token, output);
            });
        });
}

void CodexApprovalSources::startLocal(const std::filesystem::path& home) {
    if (!settings_.local) return;
    Options options = *settings_.local;
    options.home = home;
    auto fences = settings_.fences->local();
    options.previousAttemptFingerprints.insert(fences.begin(), fences.end());
    const std::string token = randomUUIDText();
    auto source = make(std::move(options), local, token, "codex approvals: ");
    {
        std::lock_guard guard(lock_);
        slots_[local] = Slot{source, token, nullptr};
    }
    source->start();
}

void CodexApprovalSources::stopLocal() {
    std::shared_ptr<CodexApprovalSource> source;
    {
        std::lock_guard guard(lock_);
        auto found = slots_.find(local);
        if (found == slots_.end()) return;
        source = std::move(found->second.source);
        slots_.erase(found);
    }
    auto fingerprints = source->queue()->sync([&] {
        source->stop();
        return source->attemptedFingerprints();
    });
    settings_.fences->addLocal(fingerprints);
}

void CodexApprovalSources::syncRemote(const std::set<std::string>& wanted) {
    std::vector<std::pair<std::string, std::shared_ptr<CodexApprovalSource>>> gone;
    std::set<std::string> running;
    {
        std::lock_guard guard(lock_);
        for (auto it = slots_.begin(); it != slots_.end();) {
            if (it->first == local) {
                ++it;
                continue;
            }
            if (wanted.contains(it->first)) {
                running.insert(it->first);
                ++it;
                continue;
            }
            gone.emplace_back(it->first, std::move(it->second.source));
            it = slots_.erase(it);
        }
    }
    for (auto& [alias, source] : gone) {
        auto fingerprints = source->queue()->sync([&] {
            source->stop();
            return source->attemptedFingerprints();
        });
        settings_.fences->addRemote(alias, fingerprints);
    }
    if (!settings_.remote) return;
    for (const auto& alias : wanted) {
        if (running.contains(alias) || !CodexApprovalEndpoint::isValidRemoteHost(alias)) continue;
        auto fences = settings_.fences->admitRemote(alias);
        if (!fences) continue;
        auto options = settings_.remote(alias);
        if (!options) continue;
        options->previousAttemptFingerprints.insert(fences->begin(), fences->end());
        options->remoteHost = alias;
        options->webSocketURL.reset();
        const std::string token = randomUUIDText();
        auto source = make(std::move(*options), alias, token, "codex remote approvals: ");
        {
            std::lock_guard guard(lock_);
            slots_[alias] = Slot{source, token, nullptr};
        }
        source->start();
    }
}

void CodexApprovalSources::stopRemote() {
    std::set<std::string> none;
    syncRemote(none);
}

void CodexApprovalSources::accept(const std::string& host, const std::string& token, CodexApprovalSource::Output output) {
    {
        std::lock_guard guard(lock_);
        auto found = slots_.find(host);
        // A late output of a stopped or replaced instance.
        if (found == slots_.end() || found->second.token != token) return;
        found->second.output = std::make_shared<const CodexApprovalSource::Output>(std::move(output));
    }
    if (settings_.changed) settings_.changed(host);
}

void CodexApprovalSources::watchLocal(Watch watch) {
    if (auto source = sourceFor(local)) source->update(std::move(watch.tracked), std::move(watch.active));
}

void CodexApprovalSources::watchRemote(const std::map<std::string, Watch>& watches) {
    std::vector<std::pair<std::string, std::shared_ptr<CodexApprovalSource>>> remote;
    {
        std::lock_guard guard(lock_);
        for (const auto& [host, slot] : slots_)
            if (host != local) remote.emplace_back(host, slot.source);
    }
    for (auto& [alias, source] : remote) {
        auto found = watches.find(alias);
        Watch watch = found == watches.end() ? Watch{} : found->second;
        source->update(std::move(watch.tracked), std::move(watch.active));
    }
}

std::shared_ptr<CodexApprovalSource> CodexApprovalSources::sourceFor(const std::string& host) const {
    std::lock_guard guard(lock_);
    auto found = slots_.find(host);
    return found == slots_.end() ? nullptr : found->second.source;
}

std::shared_ptr<const CodexApprovalSource::Output> CodexApprovalSources::output(const std::string& host) const {
    std::lock_guard guard(lock_);
    auto found = slots_.find(host);
    return found == slots_.end() ? nullptr : found->second.output;
}

void CodexApprovalSources::correctActivity(const std::string& threadID, const std::string& host, bool hostDown,
                                           DerivedActivity& activity) const {
    auto out = output(host);
    if (!out) return;
    if (host == localHost ? !out->connected : (hostDown || out->states.empty())) return;
    auto found = out->states.find(threadID);
    if (found == out->states.end()) return;
    const auto& wait = found->second.wait;
    if (!wait) {
        if (isWaiting(activity.activity)) {
            activity.activity = SessionActivity::idle;
            activity.statusDetail.reset();
        }
        return;
    }
    activity.activity = *wait == CodexApprovalState::Wait::approval ? SessionActivity::waitingPermission
                                                                     : SessionActivity::waitingQuestion;
    activity.statusDetail = "Answer in Codex";
}

std::optional<PendingApprovalInfo> CodexApprovalSources::route(const std::string& threadID, const std::string& host) const {
    auto out = output(host);
    std::vector<PendingApprovalInfo> matches;
    if (out)
        for (const auto& [id, info] : out->approvals)
            if (info.appServerTarget && info.appServerTarget->threadID == threadID && info.appServerTarget->host == host)
                matches.push_back(info);
    const bool supported = out && out->answersSupported;
    if (settings_.log) {
        const bool actions = settings_.actionsEnabled && settings_.actionsEnabled();
        log(std::string("codex approval route: remote=") + (host != local ? "true" : "false") +
            " answersSupported=" + (supported ? "true" : "false") + " actionsEnabled=" + (actions ? "true" : "false") +
            " matches=" + std::to_string(matches.size()));
    }
    if (!supported || matches.size() != 1) return std::nullopt;
    return matches.front();
}

std::optional<PendingApprovalInfo> CodexApprovalSources::pendingApproval(const std::string& requestID) const {
    std::lock_guard guard(lock_);
    for (const auto& [host, slot] : slots_) {
        if (!slot.output) continue;
        if (auto found = slot.output->approvals.find(requestID); found != slot.output->approvals.end()) return found->second;
    }
    return std::nullopt;
}

bool CodexApprovalSources::canDecide(const PendingApprovalInfo& info) const {
    if (!info.appServerTarget) return false;
    auto source = sourceFor(info.appServerTarget->host);
    return source && source->queue()->sync([&] { return source->canDecide(info); });
}

void CodexApprovalSources::decide(const PendingApprovalInfo& info, bool allow,
                                  std::function<void(ApprovalDecisionOutcome)> completion) const {
    auto source = info.appServerTarget ? sourceFor(info.appServerTarget->host) : nullptr;
    if (!source) return completion(ApprovalDecisionOutcome::unknownRequest);
    source->decide(info, allow, std::move(completion));
}

CodexApprovalSources::Watch CodexApprovalSources::localWatch(const std::vector<CodexThreadState>& threads, Date now,
                                                             double recencyWindow) {
    Watch watch;
    for (const auto& t : threads) {
        const bool busy = t.turnOpen || !t.openTools.empty() || t.hookPermission.has_value();
        Date latest = std::max(t.lastRecordAt.value_or(Date::distantPast()), t.dbRecencyAt.value_or(Date::distantPast()));
        if (!busy && now.timeIntervalSince(latest) > recencyWindow) continue;
        watch.tracked.insert(t.id);
        if (busy) watch.active.insert(t.id);
    }
    return watch;
}

std::set<std::string> CodexApprovalSources::remoteHosts() const {
    std::lock_guard guard(lock_);
    std::set<std::string> out;
    for (const auto& [host, slot] : slots_)
        if (host != local) out.insert(host);
    return out;
}

}  // namespace vazadar
