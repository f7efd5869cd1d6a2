// The server step and the handlers of what Kimi servers send back.
#include <cmath>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeLog.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeSource.hpp"

namespace vazadar {

namespace {

void sourceLog(const std::string& message) { kimiLog("kimi-code", message); }

bool lowerEquals(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    return true;
}

}  // namespace

bool KimiCodeSource::isCurrentClient(const std::string& owner, const KimiCodeServerClient* client) const {
    auto found = serverClients_.find(owner);
    return found != serverClients_.end() && found->second.get() == client;
}

void KimiCodeSource::clearServerSessions(const std::optional<std::string>& owner) {
    VAZADAR_DCHECK_ON(queue_);
    if (!owner) {
        serverListedSessions_.clear();
        serverRunningSessions_.clear();
        serverSessionsFetchedAt_.clear();
        snapshotPolledAt_.clear();
        snapshotRequested_.clear();
        snapshotApplied_.clear();
        return;
    }
    serverListedSessions_.erase(*owner);
    serverRunningSessions_.erase(*owner);
    serverSessionsFetchedAt_.erase(*owner);
    const std::string prefix = *owner + std::string(1, '\0');
    std::erase_if(snapshotPolledAt_, [&](const auto& e) { return e.first.starts_with(prefix); });
}

void KimiCodeSource::dropOwnerItems(const std::string& owner) {
    std::erase_if(serverPendingApprovals_, [&](const auto& e) { return e.second.owner == owner; });
    std::erase_if(serverPendingQuestions_, [&](const auto& e) { return e.second.owner == owner; });
}

std::shared_ptr<KimiCodeServerClient> KimiCodeSource::makeClient(const KimiServerInstance& instance,
                                                                 const std::string& token) {
    std::weak_ptr<KimiCodeSource> weak = weak_from_this();
    const std::string owner = instance.owner;
    auto client = KimiCodeServerClient::create(
        instance, token, std::nullopt,
        [weak, owner](const KimiWSInteractionFrame& frame) {
            auto self = weak.lock();
            if (!self) return;
            self->queue_->async([weak, owner, frame] {
                if (auto source = weak.lock()) source->receiveInteractionFrame(frame, owner);
            });
        },
        options_.labelPrefix, options_.clientTiming);
    const KimiCodeServerClient* raw = client.get();
    auto hop = [weak, owner, raw](void (KimiCodeSource::*handler)(const std::string&, const KimiCodeServerClient*)) {
        return [weak, owner, raw, handler] {
            auto self = weak.lock();
            if (!self) return;
            self->queue_->async([weak, owner, raw, handler] {
                if (auto source = weak.lock()) (source.get()->*handler)(owner, raw);
            });
        };
    };
    client->setOnDisconnect(hop(&KimiCodeSource::serverDisconnected));
    client->setOnConnected(hop(&KimiCodeSource::serverConnected));
    client->setOnUnauthorized(hop(&KimiCodeSource::serverTokenRejected));
    return client;
}

void KimiCodeSource::coordinateServers() {
    VAZADAR_DCHECK_ON(queue_);
    if (options_.serverSessionsResponder)
        for (auto& item : options_.serverSessionsResponder()) serverSessionItems_[item.id] = item;
    if (options_.serverResponder) return;

    std::vector<KimiServerInstance> instances = serverManager_->discoverInstances();
    std::set<std::string> owners;
    for (const auto& instance : instances) owners.insert(instance.owner);

    for (auto it = serverClients_.begin(); it != serverClients_.end();) {
        if (owners.contains(it->first)) {
            ++it;
            continue;
        }
        const std::string owner = it->first;
        it->second->stop();
        it = serverClients_.erase(it);
        serverCompatibility_.erase(owner);
        sessionRegistry_.removeOwner(owner);
        dropOwnerItems(owner);
    }
    std::erase_if(serverRetryAt_, [&](const auto& e) { return !owners.contains(e.first); });
    std::erase_if(serverRetryDelay_, [&](const auto& e) { return !owners.contains(e.first); });
    std::set<std::string> goneListed;
    for (const auto& [owner, ids] : serverListedSessions_)
        if (!owners.contains(owner)) goneListed.insert(owner);
    for (const auto& [owner, at] : serverSessionsFetchedAt_)
        if (!owners.contains(owner)) goneListed.insert(owner);
    for (const auto& owner : goneListed) clearServerSessions(owner);
    std::erase_if(announcedOwners_, [&](const auto& owner) { return !owners.contains(owner); });

    for (const auto& instance : instances) {
        if (!announcedOwners_.insert(instance.owner).second) continue;
        auto processStart = KimiCodeServerManager::processStartTime(instance.pid);
        bool desktop = processStart && instance.startedAtSeconds() > *processStart + 2.0;
        sourceLog("Kimi server instance discovered (owner " + instance.owner + ", " + (desktop ? "desktop app" : "CLI") +
                  ")");
    }

    if (auto token = serverManager_->readToken()) {
        const Date now = options_.now();
        std::set<std::string> started;
        for (const auto& instance : instances) {
            if (serverClients_.contains(instance.owner) || started.contains(instance.owner)) continue;
            auto retry = serverRetryAt_.find(instance.owner);
            if (retry != serverRetryAt_.end() && retry->second > now) continue;
            if (retry != serverRetryAt_.end()) sourceLog("Kimi server retry (owner " + instance.owner + ")");
            auto client = makeClient(instance, *token);
            serverClients_[instance.owner] = client;
            serverGenerations_[instance.owner] = client->generation();
            started.insert(instance.owner);
            std::weak_ptr<KimiCodeSource> weak = weak_from_this();
            size_t count = instances.size();
            std::weak_ptr<KimiCodeServerClient> weakClient = client;
            client->detectFeatures([weak, instance, weakClient, count](KimiFeatureDetectionResult result) {
                auto self = weak.lock();
                if (!self) return;
                self->queue_->async([weak, instance, weakClient, count, result] {
                    auto source = weak.lock();
                    auto c = weakClient.lock();
                    if (source && c) source->handleFeatureCheck(result, instance, c, count);
                });
            });
        }
    }

    if (instances.empty()) serverStatus_ = KimiServerStatus::noServer;
    else {
        bool any = false;
        for (const auto& [owner, compatible] : serverCompatibility_) any = any || compatible;
        serverStatus_ = any ? KimiServerStatus::runningCompatible : KimiServerStatus::runningIncompatible;
    }

    const Date now = options_.now();
    for (const auto& [owner, client] : serverClients_) {
        auto compatible = serverCompatibility_.find(owner);
        if (compatible == serverCompatibility_.end() || !compatible->second) continue;
        auto fetched = serverSessionsFetchedAt_.find(owner);
        Date last = fetched != serverSessionsFetchedAt_.end() ? fetched->second : Date::distantPast();
        if (now.timeIntervalSince(last) >= options_.serverSessionsInterval) {
            serverSessionsFetchedAt_[owner] = now;
            std::weak_ptr<KimiCodeSource> weak = weak_from_this();
            std::weak_ptr<KimiCodeServerClient> weakClient = client;
            std::string o = owner;
            client->listSessions([weak, weakClient, o](std::optional<KimiServerSessionsResponse> list) {
                auto self = weak.lock();
                if (!self) return;
                self->queue_->async([weak, weakClient, o, list] {
                    auto source = weak.lock();
                    auto c = weakClient.lock();
                    if (source && c) source->handleSessionList(list, o, c);
                });
            });
        }
        std::set<std::string> targets;
        const auto& listed = serverListedSessions_[owner];
        const auto& running = serverRunningSessions_[owner];
        for (const auto& id : listed) {
            if (running.contains(id)) {
                targets.insert(id);
                continue;
            }
            auto row = rows_.find(id);
            if (row == rows_.end() || !row->second.response.turnOpen) continue;
            auto hook = hooks_.find(id);
            if (!isTurnStale(row->second, hook != hooks_.end() ? &hook->second : nullptr, now)) targets.insert(id);
        }
        for (const auto& [id, entry] : serverPendingApprovals_)
            if (entry.owner == owner) targets.insert(id);
        for (const auto& [id, entry] : serverPendingQuestions_)
            if (entry.owner == owner) targets.insert(id);
        for (const auto& id : targets) {
            const std::string key = snapshotKey(owner, id);
            auto polled = snapshotPolledAt_.find(key);
            Date at = polled != snapshotPolledAt_.end() ? polled->second : Date::distantPast();
            if (now.timeIntervalSince(at) < options_.serverSnapshotInterval) continue;
            snapshotPolledAt_[key] = now;
            requestSnapshot(owner, id, client);
        }
    }
}

void KimiCodeSource::handleFeatureCheck(KimiFeatureDetectionResult result, const KimiServerInstance& instance,
                                        const std::shared_ptr<KimiCodeServerClient>& client, size_t instanceCount) {
    VAZADAR_DCHECK_ON(queue_);
    const std::string& owner = instance.owner;
    if (!isCurrentClient(owner, client.get())) return;
    if (result.isReachable) {
        serverRetryAt_.erase(owner);
        serverRetryDelay_.erase(owner);
        serverCompatibility_[owner] = result.isCompatible;
        if (result.isCompatible) {
            std::vector<std::string> ids;
            for (const auto& [id, row] : rows_) ids.push_back(id);
            client->connect(std::move(ids));
        }
    } else {
        auto previous = serverRetryDelay_.find(owner);
        double delay = previous == serverRetryDelay_.end() ? 1.0 : std::max(previous->second * 2, 1.0);
        delay = std::min(delay, 30.0);
        serverRetryDelay_[owner] = delay;
        serverRetryAt_[owner] = options_.now().addingTimeInterval(delay);
        sourceLog("Kimi server unreachable (owner " + owner + "), retry in " +
                  std::to_string(static_cast<long>(delay)) + " s");
        clearServerSessions(owner);
        client->stop();
        serverClients_.erase(owner);
        serverCompatibility_.erase(owner);
    }
    if (instanceCount == 0) serverStatus_ = KimiServerStatus::noServer;
    else {
        bool any = false;
        for (const auto& [o, compatible] : serverCompatibility_) any = any || compatible;
        serverStatus_ = any ? KimiServerStatus::runningCompatible : KimiServerStatus::runningIncompatible;
    }
    publish();
}

void KimiCodeSource::handleSessionList(const std::optional<KimiServerSessionsResponse>& list, const std::string& owner,
                                       const std::shared_ptr<KimiCodeServerClient>& client) {
    VAZADAR_DCHECK_ON(queue_);
    if (!isCurrentClient(owner, client.get()) || !list || list->code != 0) return;
    std::set<std::string> listed, running;
    for (const auto& item : list->items) {
        serverSessionItems_[item.id] = item;
        listed.insert(item.id);
        if (item.status && lowerEquals(*item.status, "running")) running.insert(item.id);
    }
    serverListedSessions_[owner] = std::move(listed);
    serverRunningSessions_[owner] = std::move(running);
    publish();
}

void KimiCodeSource::requestSnapshot(const std::string& owner, const std::string& sessionID,
                                     const std::shared_ptr<KimiCodeServerClient>& client) {
    VAZADAR_DCHECK_ON(queue_);
    const std::string key = snapshotKey(owner, sessionID);
    int64_t request = ++snapshotRequested_[key];
    std::weak_ptr<KimiCodeSource> weak = weak_from_this();
    const KimiCodeServerClient* raw = client.get();
    client->fetchSnapshot(sessionID, [weak, owner, sessionID, raw, request](std::optional<KimiSnapshotResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        self->queue_->async([weak, owner, sessionID, raw, request, response = std::move(response)] {
            if (auto source = weak.lock()) source->applySnapshot(response, owner, raw, request, sessionID);
        });
    });
}

void KimiCodeSource::applySnapshot(const std::optional<KimiSnapshotResponse>& response, const std::string& owner,
                                   const KimiCodeServerClient* client, int64_t request, const std::string& sessionID) {
    VAZADAR_DCHECK_ON(queue_);
    if (!isCurrentClient(owner, client)) return;
    const std::string key = snapshotKey(owner, sessionID);
    auto applied = snapshotApplied_.find(key);
    if ((applied != snapshotApplied_.end() && applied->second >= request) || request < 1) return;
    snapshotApplied_[key] = request;
    if (!response || response->code != 0 || !response->data) return dropPendingInteractions(sessionID, owner);
    const KimiSnapshotData& data = *response->data;
    const KimiPendingApproval* approval = nullptr;
    if (data.pending_approvals)
        for (const auto& a : *data.pending_approvals)
            if (a.session_id == sessionID) {
                approval = &a;
                break;
            }
    if (approval) {
        serverPendingApprovals_[sessionID] = Pending{owner, *approval};
        sessionRegistry_.update(sessionID, owner, approval->approval_id);
    } else if (auto stored = serverPendingApprovals_.find(sessionID);
               stored != serverPendingApprovals_.end() && stored->second.owner == owner) {
        serverPendingApprovals_.erase(stored);
        sessionRegistry_.update(sessionID, owner, std::nullopt);
    }
    const KimiPendingQuestion* question = nullptr;
    if (data.pending_questions)
        for (const auto& q : *data.pending_questions)
            if (q.session_id == sessionID) {
                question = &q;
                break;
            }
    if (question) {
        serverPendingQuestions_[sessionID] = PendingAsk{owner, *question};
        sessionRegistry_.update(sessionID, owner, question->question_id);
    } else if (auto stored = serverPendingQuestions_.find(sessionID);
               stored != serverPendingQuestions_.end() && stored->second.owner == owner) {
        serverPendingQuestions_.erase(stored);
        sessionRegistry_.update(sessionID, owner, std::nullopt);
    }
    publish();
}

void KimiCodeSource::removeApproval(const std::string& sessionID, const std::string& owner) {
    serverPendingApprovals_.erase(sessionID);
    sessionRegistry_.update(sessionID, owner, std::nullopt);
}

void KimiCodeSource::removeQuestion(const std::string& sessionID, const std::string& owner) {
    serverPendingQuestions_.erase(sessionID);
    sessionRegistry_.update(sessionID, owner, std::nullopt);
}

void KimiCodeSource::dropPendingInteractions(const std::string& sessionID, const std::string& owner) {
    VAZADAR_DCHECK_ON(queue_);
    if (auto a = serverPendingApprovals_.find(sessionID); a != serverPendingApprovals_.end() && a->second.owner == owner)
        removeApproval(sessionID, owner);
    if (auto q = serverPendingQuestions_.find(sessionID); q != serverPendingQuestions_.end() && q->second.owner == owner)
        removeQuestion(sessionID, owner);
    publish();
}

void KimiCodeSource::serverConnected(const std::string& owner, const KimiCodeServerClient* client) {
    VAZADAR_DCHECK_ON(queue_);
    if (!isCurrentClient(owner, client)) return;
    auto current = serverClients_.at(owner);
    serverGenerations_[owner] = current->generation();
    sourceLog("Kimi server connected (owner " + owner + ")");
    const Date now = options_.now();
    std::set<std::string> ids;
    for (const auto& [id, row] : rows_) {
        if (!row.response.turnOpen) continue;
        auto hook = hooks_.find(id);
        if (!isTurnStale(row, hook != hooks_.end() ? &hook->second : nullptr, now)) ids.insert(id);
    }
    for (const auto& [id, entry] : serverPendingApprovals_) ids.insert(id);
    for (const auto& [id, entry] : serverPendingQuestions_) ids.insert(id);
    for (const auto& id : ids) requestSnapshot(owner, id, current);
}

void KimiCodeSource::serverDisconnected(const std::string& owner, const KimiCodeServerClient* client) {
    VAZADAR_DCHECK_ON(queue_);
    if (!isCurrentClient(owner, client)) return;
    auto current = serverClients_.at(owner);
    current->bumpGeneration();
    serverGenerations_[owner] = current->generation();
    dropOwnerItems(owner);
    for (const auto& [id, row] : rows_) sessionRegistry_.update(id, owner, std::nullopt);
    publish();
}

void KimiCodeSource::serverTokenRejected(const std::string& owner, const KimiCodeServerClient* client) {
    VAZADAR_DCHECK_ON(queue_);
    if (!isCurrentClient(owner, client)) return;
    serverClients_.at(owner)->stop();
    serverClients_.erase(owner);
    clearServerSessions(owner);
    serverCompatibility_.erase(owner);
    sessionRegistry_.removeOwner(owner);
    dropOwnerItems(owner);
    publish();
    (void)serverManager_->readToken();
    if (options_.onTokenReread) options_.onTokenReread();
}

void KimiCodeSource::receiveInteractionFrame(const KimiWSInteractionFrame& frame, const std::string& owner) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || !frame.sessionID || !isKimiServerSessionID(*frame.sessionID) || !frame.status) return;
    const std::string& sessionID = *frame.sessionID;
    if (*frame.status == KimiWSInteractionFrame::Status::pending) {
        if (auto client = serverClients_.find(owner); client != serverClients_.end())
            requestSnapshot(owner, sessionID, client->second);
        return;
    }
    // An ended interaction clears only what this server reported.
    if (auto a = serverPendingApprovals_.find(sessionID); a != serverPendingApprovals_.end() &&
                                                          a->second.owner == owner &&
                                                          a->second.approval.approval_id == frame.interactionID)
        removeApproval(sessionID, owner);
    if (auto q = serverPendingQuestions_.find(sessionID); q != serverPendingQuestions_.end() &&
                                                          q->second.owner == owner &&
                                                          q->second.question.question_id == frame.interactionID)
        removeQuestion(sessionID, owner);
    publish();
}

}  // namespace vazadar
