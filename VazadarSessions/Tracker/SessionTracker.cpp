#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

std::shared_ptr<SessionTracker> SessionTracker::create(Environment environment) {
    std::shared_ptr<SessionTracker> tracker(new SessionTracker(std::move(environment)));
    tracker->linkAdapterAPI(tracker);
    tracker->makeHookIntake(tracker);
    return tracker;
}

SessionTracker::SessionTracker(Environment environment) : env_(std::move(environment)) {
    if (!env_.now) env_.now = [] { return Date::now(); };
    if (!env_.uptime) env_.uptime = [] { return monotonicSeconds(); };
    if (!env_.serverNow) env_.serverNow = [] { return Date::now(); };
    stateQueue_ = std::make_shared<SerialQueue>(env_.labelPrefix + ".app.sessions.state");
    codexRoute_.emplace(stateQueue_, static_cast<CodexDecisionHost&>(*this));
    held_.emplace(stateQueue_, env_.sourceTraits);
    snapshotBuilder_.emplace(stateQueue_);
    enabled_ = {AgentKind::builtIns().begin(), AgentKind::builtIns().end()};
    enabledAgentsPublished_ = enabled_;
    if (env_.makeAdapterSource) adapterSource_ = env_.makeAdapterSource();
}

SessionTracker::~SessionTracker() {
    teardown();
    // The queues stop (and join unless this is their own thread) as their owners go.
    intake_->stop();
    stateQueue_->stop();
}

bool SessionTracker::onState() const { return stateQueue_->isCurrent(); }

void SessionTracker::postWeak(std::weak_ptr<SessionTracker> weak, std::function<void(SessionTracker&)> work) {
    stateQueue_->async([weak = std::move(weak), work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

void SessionTracker::onStateQueue(const std::function<void(SessionTracker&)>& work) {
    stateQueue_->sync([&] { work(*this); });
}

std::expected<void, SessionTrackerError> SessionTracker::start(const SessionTrackingConfiguration& configuration) {
    if (onState()) return std::unexpected(SessionTrackerError::listenerFailed("start called on the tracker's state queue"));
    std::lock_guard lifecycle(lifecycleLock_);
    teardown();
    int64_t generation = stateQueue_->sync([&] {
        ++generation_;
        config_ = configuration;
        enabled_ = configuration.enabledAgents;
        resetState();
        return generation_;
    });
    {
        std::lock_guard lock(controlLock_);
        enabledAgentsPublished_ = configuration.enabledAgents;
    }
    intake_->resetCounts();
    running_ = std::make_pair(configuration, generation);

    std::weak_ptr<SessionTracker> weak = weak_from_this();
    auto timer = stateQueue_->repeating(env_.tickInterval, [weak, generation] {
        if (auto self = weak.lock()) self->performTick(generation);
    });
    {
        std::lock_guard lock(publishLock_);
        tickTimer_ = timer;
        publishedDiagnostics_ = SessionTrackerDiagnostics{};
        publishedHookHealth_.clear();
    }

    // Agent sources, each through its factory, in the order of the built-in kinds.
    for (const auto& kind : AgentKind::builtIns())
        if (configuration.enabledAgents.contains(kind)) startSource(kind, generation);

    auto opened = serverLink_->open(configuration, generation);
    if (!opened) {
        std::lock_guard lock(controlLock_);
        serverState_ = HookServerState::failed(opened.error().description());
        return std::unexpected(opened.error());
    }
    {
        std::lock_guard lock(publishLock_);
        server_ = opened->server;
        hookEndpoint_ = opened->endpoint;
    }
    if (adapterAPIHost_) adapterAPIHost_->trackingStarted();
    return {};
}

void SessionTracker::teardown() {
    std::shared_ptr<HookServer> server;
    std::shared_ptr<QueueTimer> timer;
    std::unordered_map<AgentKind, std::shared_ptr<TrackerSource>> sources;
    {
        std::lock_guard lock(publishLock_);
        holders_.clear();
        server = std::move(server_);
        server_.reset();
        timer = std::move(tickTimer_);
        tickTimer_.reset();
        hookEndpoint_.reset();
        sources.swap(sources_);
    }
    if (server) server->stop();
    if (timer) timer->cancel();
    for (auto& [kind, source] : sources) source->stop();
    if (server) {
        std::lock_guard lock(controlLock_);
        serverState_ = HookServerState::stopped();
    }
}

void SessionTracker::stop() {
    if (onState()) return;  // the state queue never takes the lifecycle lock
    {
        std::lock_guard lifecycle(lifecycleLock_);
        running_.reset();
        teardown();
        if (adapterAPIHost_) adapterAPIHost_->trackingStopped();
    }
    {
        std::lock_guard lock(publishLock_);
        published_.reset();
        publishedCatalog_ = TopicCatalog();
        publishedHookHealth_.clear();
    }
    postState([](SessionTracker& t) {
        ++t.generation_;
        bool hadSessions = !t.lastPublished_.empty();
        t.resetState();
        if (!hadSessions) return;
        t.observers_.notify({});
    });
}

void SessionTracker::resetState() {
    VAZADAR_DCHECK_ON(stateQueue_);
    records_.clear();
    order_ = GridSessionOrder();
    topicIndex_ = TopicIndex();
    slots_.clear();
    lastPadInputAt_ = Date::distantPast();
    stateSources_.clear();
    lastPublished_.clear();
    publishScheduled_ = false;
    lastPublishUptime_ = -std::numeric_limits<double>::infinity();
    workCounts_ = WorkCounts{};
    stateDiagnostics_ = SessionTrackerDiagnostics{};
    sourceSessions_.clear();
    remoteHooks_.reset();
    hookSeenAt_.clear();
    held_->reset();
    snapshotBuilder_->reset();
    releaseNativeCodexAwayRequests();
}

// Tells the Away observer that every native Codex request handed to it is released.
void SessionTracker::releaseNativeCodexAwayRequests() {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (activeNativeCodexAwayRequests_.empty()) return;
    AwayObserver observer;
    {
        std::lock_guard lock(publishLock_);
        observer = awayApprovalObserver_;
    }
    if (observer)
        for (const auto& [requestID, uid] : activeNativeCodexAwayRequests_)
            observer(AwayApprovalLifecycleEvent::released(requestID, uid));
    activeNativeCodexAwayRequests_.clear();
}

// Published reads.

std::vector<SessionSnapshot> SessionTracker::sessions() const {
    std::shared_ptr<const std::vector<SessionSnapshot>> list;
    {
        std::lock_guard lock(publishLock_);
        list = published_;
    }
    return list ? *list : std::vector<SessionSnapshot>();
}

TopicCatalog SessionTracker::topicCatalog() const {
    std::lock_guard lock(publishLock_);
    return publishedCatalog_;
}

ObserverID SessionTracker::addObserver(SessionObserver observer) { return observers_.add(std::move(observer)); }

void SessionTracker::removeObserver(ObserverID id) { observers_.remove(id); }

void SessionTracker::setHiddenBackgroundSessionsHandler(std::function<void()> handler) {
    std::function<void()> previous;
    std::lock_guard lock(publishLock_);
    previous.swap(hiddenBackgroundSessions_);
    hiddenBackgroundSessions_ = std::move(handler);
}

void SessionTracker::setDesktopBusLog(std::function<void(const std::string&)> log) {
    std::lock_guard lock(publishLock_);
    desktopLog_ = std::move(log);
}

SessionTrackerDiagnostics SessionTracker::diagnostics() const {
    SessionTrackerDiagnostics d;
    {
        std::lock_guard lock(publishLock_);
        d = publishedDiagnostics_;
    }
    const auto counts = intake_->counts();
    d.hookRequests = static_cast<int>(counts.hookRequests);
    d.droppedEvents = static_cast<int>(counts.droppedEvents);
    d.rejectedRequests = static_cast<int>(counts.rejectedRequests);
    return d;
}

std::unordered_map<AgentKind, AgentHookHealth> SessionTracker::hookHealth() const {
    std::lock_guard lock(publishLock_);
    return publishedHookHealth_;
}

AgentHookHealth SessionTracker::hookHealth(const AgentKind& agent) const {
    std::lock_guard lock(publishLock_);
    auto found = publishedHookHealth_.find(agent);
    return found != publishedHookHealth_.end() ? found->second : AgentHookHealth{};
}

std::optional<std::string> SessionTracker::zcodeTaskTitle(const std::string& taskID) const {
    auto zcode = source(AgentKind::zcode);
    return zcode ? zcode->itemTitle(taskID) : std::nullopt;
}

std::optional<std::string> SessionTracker::kimiSessionTitle(const std::string& sessionID) const {
    auto kimi = source(AgentKind::kimiCode);
    return kimi ? kimi->itemTitle(sessionID) : std::nullopt;
}

HookServerState SessionTracker::hookServerState() const {
    std::lock_guard lock(controlLock_);
    return serverState_;
}

std::optional<HookEndpoint> SessionTracker::hookEndpoint() const {
    std::lock_guard lock(publishLock_);
    return hookEndpoint_;
}

std::optional<SessionTracker::ControlHandler> SessionTracker::onControl() const {
    std::lock_guard lock(controlLock_);
    return onControl_;
}

void SessionTracker::setOnControl(std::optional<ControlHandler> handler) {
    std::lock_guard lock(controlLock_);
    onControl_ = std::move(handler);
}

void SessionTracker::modifyOnControl(const std::function<void(std::optional<ControlHandler>&)>& update) {
    auto handler = onControl();
    update(handler);
    setOnControl(std::move(handler));
}

std::optional<SessionTracker::TestControlHandler> SessionTracker::onTestControl() const {
    std::lock_guard lock(controlLock_);
    return onTestControl_;
}

void SessionTracker::setOnTestControl(std::optional<TestControlHandler> handler) {
    std::lock_guard lock(controlLock_);
    onTestControl_ = std::move(handler);
}

void SessionTracker::modifyOnTestControl(const std::function<void(std::optional<TestControlHandler>&)>& update) {
    auto handler = onTestControl();
    update(handler);
    setOnTestControl(std::move(handler));
}

void SessionTracker::setAwayApprovalObserver(AwayObserver observer) {
    std::lock_guard lock(publishLock_);
    awayApprovalObserver_ = std::move(observer);
}

void SessionTracker::setAwaySessionGrantMatcher(GrantMatcher matcher) {
    std::lock_guard lock(publishLock_);
    awaySessionGrantMatcher_ = std::move(matcher);
}

std::optional<QuestionRelease> SessionTracker::questionRelease(const std::string& requestID) const {
    return held_->questionRelease(requestID);
}

SessionTracker::WorkCounts SessionTracker::workCounts() {
    return stateQueue_->sync([&] {
        WorkCounts counts = workCounts_;
        for (const auto& [_, source] : stateSources_) source->addWorkCounts(counts);
        return counts;
    });
}

int64_t SessionTracker::generation() {
    return stateQueue_->sync([&] { return generation_; });
}

// The host side of the source seam.

SessionTracker::Records& SessionTracker::records() {
    VAZADAR_DCHECK_ON(stateQueue_);
    return records_;
}

void SessionTracker::endSession(const SessionKey& key, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto found = records_.find(key);
    std::optional<SessionRecord> record;
    if (found != records_.end()) record = found->second;
    bool keepsPins = false;
    if (auto* source = stateSource(key.agent)) keepsPins = source->sessionEnding(key, record ? &*record : nullptr, now);
    if (!keepsPins) {
        SessionKey identity{key.agent, key.host, record && record->identityID ? *record->identityID : key.id};
        order_.userPins.erase(identity);
        topicIndex_.unpin(identity);
    }
    records_.erase(key);

    AwayObserver observer;
    {
        std::lock_guard lock(publishLock_);
        observer = awayApprovalObserver_;
    }
    if (observer) observer(AwayApprovalLifecycleEvent::sessionEnded(sessionUID(key.agent, key.host, key.id)));
}

const std::vector<SessionSnapshot>& SessionTracker::lastPublished() const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return lastPublished_;
}

SessionTrackerDiagnostics& SessionTracker::stateDiagnostics() {
    VAZADAR_DCHECK_ON(stateQueue_);
    return stateDiagnostics_;
}

bool SessionTracker::isEnabled(const AgentKind& agent) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return enabled_.contains(agent);
}

bool SessionTracker::isRemoteHostDown(const std::string& host) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return remoteDown_.contains(host);
}

const std::set<std::string>& SessionTracker::connectedRemoteHosts() const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return connectedRemoteAliases_;
}

const std::map<SessionKey, RemoteCodexSession>& SessionTracker::remoteSessions() const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return remoteHooks_.sessions();
}

void SessionTracker::logDiagnostic(const std::string& line) {
    std::function<void(const std::string&)> log;
    {
        std::lock_guard lock(publishLock_);
        log = desktopLog_;
    }
    if (log) log(line);
}

bool SessionTracker::isPinned(const SessionKey& key) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return order_.userPins.contains(key) || topicIndex_.pinnedKeys().contains(key);
}

double SessionTracker::recencyWindow() const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return recencyWindow_;
}

void SessionTracker::releaseSubagentApproval(const std::string& uid, const std::string& agentID) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (auto requestID = held_->releaseSubagentApproval(uid, agentID)) releaseOnServer(*requestID);
}

const TrackerSourceTraits& SessionTracker::sourceTraits(const AgentKind& kind) const {
    static const TrackerSourceTraits plain;
    auto found = env_.sourceTraits.find(kind);
    return found != env_.sourceTraits.end() ? found->second : plain;
}

SessionTracker::SourceList SessionTracker::runningSources() const {
    SourceList running;
    std::lock_guard lock(publishLock_);
    for (const auto& kind : AgentKind::builtIns())
        if (auto found = sources_.find(kind); found != sources_.end()) running.emplace_back(kind, found->second);
    return running;
}

TrackerSource* SessionTracker::stateSource(const AgentKind& kind) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    for (const auto& [agent, source] : stateSources_)
        if (agent == kind) return source.get();
    return nullptr;
}

std::string SessionTracker::sessionUID(const AgentKind& agent, const std::string& host, const std::string& id) {
    return agent.rawValue + "/" + host + "/" + id;
}

std::string SessionTracker::recordUID(const SessionRecord& record) {
    return sessionUID(record.key.agent, record.key.host, record.identityID.value_or(record.key.id));
}

SessionKey SessionTracker::identityKey(const SessionRecord& record) {
    return SessionKey{record.key.agent, record.key.host, record.identityID.value_or(record.key.id)};
}

}  // namespace vazadar
