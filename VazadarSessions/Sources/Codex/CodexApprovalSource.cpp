#include "VazadarSessions/Sources/Codex/CodexApprovalSource.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalEndpoint.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalJSON.hpp"
#include "VazadarSessions/Sources/Codex/CodexWebSocketConnection.hpp"

namespace vazadar {

namespace {

constexpr std::string_view handshakeID = "unix-handshake";
constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

const char* flag(bool value) { return value ? "true" : "false"; }

using CodexApprovalJSON::objectMember;
using CodexApprovalJSON::textMember;

constexpr std::string_view namedMethods[] = {
    "thread/status/changed",
    "turn/started",
    "turn/completed",
    "serverRequest/resolved",
    "item/commandExecution/requestApproval",
    "item/fileChange/requestApproval",
    "item/tool/requestUserInput",
    "item/permissions/requestApproval",
};

bool isNamed(std::string_view method) { return std::ranges::find(namedMethods, method) != std::end(namedMethods); }
// All named methods but the permissions request reach the state machine.
bool reachesState(std::string_view method) { return isNamed(method) && method != "item/permissions/requestApproval"; }
bool isApprovalRequest(std::string_view method) {
    return method == "item/commandExecution/requestApproval" || method == "item/fileChange/requestApproval";
}

int clampedLimit(int maxThreads) { return std::clamp(maxThreads, 1, 128); }

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto out = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : out;
}

}  // namespace

CodexApprovalSource::CodexApprovalSource(Options options, std::function<void(const Output&)> onChange)
    : options_(std::move(options)),
      onChange_(std::move(onChange)),
      queue_(std::make_shared<SerialQueue>(options_.labelPrefix + ".sessions.codex-native")),
      registry_(options_.now),
      attemptedFingerprints_(options_.previousAttemptFingerprints) {}

CodexApprovalSource::~CodexApprovalSource() {
    // The transports' descriptors belong to the queue's context: release them there.
    queue_->sync([this] {
        cancelTimer();
        if (webSocket_) webSocket_->close();
        webSocket_.reset();
        process_.reset();
    });
    queue_->stop();
}

// MARK: lifecycle

void CodexApprovalSource::start() {
    queue_->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->running_) return;
        self->running_ = true;
        if (!self->options_.automaticallyPoll) return;
        self->timerCadence_ = self->pollCadence();
        self->armTimer(0);
    });
}

void CodexApprovalSource::stop() {
    VAZADAR_DCHECK_ON(queue_);
    running_ = false;
    cancelTimer();
    timerCadence_.reset();
    disconnect();
    nextConnectionAttempt_ = minusInfinity;
    retryDelay_ = 1;
}

const CodexApprovalFingerprints& CodexApprovalSource::attemptedFingerprints() const {
    VAZADAR_DCHECK_ON(queue_);
    return attemptedFingerprints_;
}

void CodexApprovalSource::armTimer(double firstDelay) {
    if (timer_) timer_->cancel();
    const uint64_t serial = ++timerSerial_;
    timer_ = queue_->asyncAfter(firstDelay, [weak = weak_from_this(), serial] {
        auto self = weak.lock();
        if (!self || self->timerSerial_ != serial || !self->timer_) return;
        self->tick();
        if (self->timerSerial_ == serial && self->timer_ && self->timerCadence_) self->armTimer(*self->timerCadence_);
    });
}

void CodexApprovalSource::cancelTimer() {
    ++timerSerial_;
    if (timer_) timer_->cancel();
    timer_.reset();
}

double CodexApprovalSource::pollCadence() const {
    bool busy = !active_.empty();
    for (const auto& [id, thread] : state_.threads) busy = busy || thread.wait.has_value();
    return std::max(busy ? options_.pollInterval : options_.idlePollInterval, minimumCadence);
}

void CodexApprovalSource::rescheduleTimer() {
    if (!timer_) return;
    const double cadence = pollCadence();
    if (timerCadence_ == cadence) return;
    timerCadence_ = cadence;
    nextPollAt_ = std::min(nextPollAt_, uptime() + cadence);
    armTimer(cadence);
}

void CodexApprovalSource::tick() {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_) return;
    if (!process_ && !webSocket_) return connect();
    const double now = uptime();
    for (auto it = attempts_.begin(); it != attempts_.end();) {
        if (now - it->second.started > options_.requestTimeout) {
            auto attempt = std::move(it->second);
            it = attempts_.erase(it);
            attempt.completion(attempt.written ? ApprovalDecisionOutcome::sent : ApprovalDecisionOutcome::unknownRequest);
        } else {
            ++it;
        }
    }
    bool timedOut = false;
    for (const auto& [id, pending] : pending_) {
        if (now - pending.started <= options_.requestTimeout) continue;
        timedOut = true;
        if (pending.call.kind == Call::Kind::resume) emit("resume result=timeout");
    }
    if (timedOut) return disconnect();
    if (initialized_ && pending_.empty() && now >= nextPollAt_) {
        nextPollAt_ = now + pollCadence();
        sendRequest({Call::Kind::loaded, {}}, "thread/loaded/list", {{"limit", clampedLimit(options_.maxThreads)}});
    }
}

// MARK: connection

std::string CodexApprovalSource::host() const { return options_.remoteHost.value_or(std::string(localHost)); }

bool CodexApprovalSource::waitingForBackOff() const { return uptime() < nextConnectionAttempt_; }

void CodexApprovalSource::growBackOff() {
    nextConnectionAttempt_ = uptime() + retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2, maxRetryDelay);
}

void CodexApprovalSource::connect() {
    if (options_.webSocketURL) {
        if (options_.remoteHost || !CodexApprovalEndpoint::isAllowedWebSocketURL(*options_.webSocketURL)) return publish();
        if (waitingForBackOff()) return;
        const uint64_t generation = ++generation_;
        std::weak_ptr<CodexApprovalSource> weak = weak_from_this();
        CodexWebSocketConnection::Handlers handlers{
            [weak, generation](std::string message) {
                auto self = weak.lock();
                if (!self || self->generation_ != generation) return;
                message.push_back('\n');
                self->receiveLines(message);
            },
            [weak, generation] {
                auto self = weak.lock();
                if (self && self->generation_ == generation) self->disconnect();
            }};
        webSocket_ = CodexWebSocketConnection::open(queue_->context(), *options_.webSocketURL, std::move(handlers));
        if (!webSocket_) {
            growBackOff();
            return publish();
        }
        // The connection holds it until the upgrade completes.
        sendRequest({Call::Kind::initialize, {}}, "initialize",
                    {{"clientInfo", JSONValue::Object{{"name", "vazadar-observer"}, {"version", "1"}}},
                     {"capabilities", JSONValue::Object{{"experimentalApi", true}}}});
        return;
    }
    if (options_.remoteHost) {
        if (!CodexApprovalEndpoint::isValidRemoteHost(*options_.remoteHost) || !options_.remoteHostsAllowed())
            return publish();
        if (waitingForBackOff()) return publish();
        return launch({"/usr/bin/ssh", CodexApprovalEndpoint::sshArguments(*options_.remoteHost, options_.home.string()),
                       std::nullopt});
    }
    const auto socket = options_.socket.value_or(options_.home / CodexApprovalEndpoint::controlSocketPath);
    if (!CodexApprovalEndpoint::isTrustedSocket(socket)) return publish();
    auto executable = options_.executable ? options_.executable : CodexApprovalEndpoint::locateCodexExecutable();
    if (!executable || !isExecutableFile(*executable)) return publish();
    if (waitingForBackOff()) return;
    auto environment = CurrentProcess::environment();
    environment["CODEX_HOME"] = options_.home.string();
    launch({*executable, {"app-server", "proxy", "--sock", socket.string()}, std::move(environment)});
}

void CodexApprovalSource::launch(const CodexProxyCommand& command) {
    const uint64_t generation = ++generation_;
    std::weak_ptr<CodexApprovalSource> weak = weak_from_this();
    PipedChild::Handlers handlers{
        [weak, generation](std::string_view bytes) {
            if (auto self = weak.lock()) self->handleOutput(bytes, generation);
        },
        [weak, generation] {
            auto self = weak.lock();
            if (self && self->generation_ == generation) self->disconnect();
        }};
    auto child = options_.launchProcess(queue_->context(), command, std::move(handlers));
    if (!child || !*child) {
        growBackOff();
        return publish();
    }
    process_ = std::move(*child);
    unixWebSocket_.emplace(CodexApprovalUnixWebSocket::randomKey());
    pending_[std::string(handshakeID)] = Pending{{Call::Kind::initialize, {}}, uptime()};
    write(unixWebSocket_->handshakeRequest());
}

void CodexApprovalSource::handleOutput(std::string_view bytes, uint64_t generation) {
    if (generation != generation_) return;
    if (bytes.empty() || !unixWebSocket_) return disconnect();
    auto events = unixWebSocket_->receive(bytes);
    if (!events) return disconnect();
    for (auto& event : *events) {
        if (!unixWebSocket_) return;
        switch (event.kind) {
        case CodexApprovalUnixWebSocket::Event::Kind::message:
            event.payload.push_back('\n');
            receiveLines(event.payload);
            break;
        case CodexApprovalUnixWebSocket::Event::Kind::ping: {
            auto pong = CodexApprovalUnixWebSocket::frame(event.payload, CodexApprovalUnixWebSocket::pongOpcode,
                                                          CodexApprovalUnixWebSocket::randomMask());
            if (!pong) return disconnect();
            write(*pong);
            break;
        }
        case CodexApprovalUnixWebSocket::Event::Kind::opened:
            pending_.erase(std::string(handshakeID));
            sendRequest({Call::Kind::initialize, {}}, "initialize",
                        {{"clientInfo", JSONValue::Object{{"name", "vazadar-observer"}, {"version", "1"}}},
                         {"capabilities", JSONValue::Object{{"experimentalApi", true}}}});
            break;
        case CodexApprovalUnixWebSocket::Event::Kind::closed:
            return disconnect();
        }
    }
}

void CodexApprovalSource::disconnect() {
    if (initialized_) emit("connection disconnected authority=revoked");
    if (running_ && (process_ || webSocket_)) growBackOff();
    ++generation_;
    if (webSocket_) webSocket_->close();
    webSocket_.reset();
    process_.reset();
    initialized_ = false;
    answersSupported_ = false;
    subscribed_.clear();
    registry_ = CodexAppServerApprovalRegistry(options_.now);
    auto attempts = std::move(attempts_);
    attempts_.clear();
    for (auto& [id, attempt] : attempts) attempt.completion(ApprovalDecisionOutcome::unknownRequest);
    pending_.clear();
    bytes_.clear();
    unixWebSocket_.reset();
    loaded_.clear();
    nextPollAt_ = minusInfinity;
    state_ = CodexApprovalState{};
    publish();
}

// MARK: receiving

void CodexApprovalSource::receiveLines(std::string_view bytes) {
    if (bytes_.size() + bytes.size() > maxBufferedBytes) return disconnect();
    bytes_.append(bytes);
    const uint64_t generation = generation_;
    size_t start = 0;
    while (true) {
        const size_t newline = bytes_.find('\n', start);
        if (newline == std::string::npos) break;
        std::string_view line(bytes_.data() + start, newline - start);
        start = newline + 1;
        if (line.size() > maxLineBytes) return disconnect();
        // The nesting pre-scan runs before the parser sees the line.
        auto message = JSONValue::decode(line);
        if (!message || !message->objectValue()) return disconnect();
        handleLine(*message, line.size());
        if (generation != generation_) return;
        publish();
    }
    bytes_.erase(0, start);
}

void CodexApprovalSource::handleLine(const JSONValue& message, size_t byteCount) {
    const auto& object = *message.objectValue();
    auto method = textMember(object, "method");
    const JSONValue* id = message.member("id");
    if (method) {
        auto key = CodexAppServerApprovalRegistry::requestKey(id);
        const char* idType = !key ? "absent-or-invalid" : key->starts_with("s:") ? "string" : "number";
        emit("incoming method=" + (isNamed(*method) ? *method : std::string("other")) + " idType=" + idType);
        if (isApprovalRequest(*method)) {
            std::vector<std::string> offered;
            if (const auto* params = objectMember(object, "params"))
                if (auto it = params->find("availableDecisions"); it != params->end())
                    if (const auto* list = it->second.arrayValue()) {
                        for (const auto& element : *list) {
                            auto text = element.stringValue();
                            if (!text) {
                                offered.clear();
                                break;
                            }
                            offered.emplace_back(*text);
                        }
                    }
            auto has = [&](std::string_view d) { return std::ranges::find(offered, d) != offered.end(); };
            emit(std::string("incoming offeredAccept=") + flag(has("accept")) + " offeredDecline=" + flag(has("decline")) +
                 " answersSupported=" + flag(answersSupported_));
        }
    }
    if (auto text = id ? id->stringValue() : std::nullopt) {
        if (auto it = pending_.find(std::string(*text)); it != pending_.end()) {
            Pending pending = it->second;
            pending_.erase(it);
            const uint64_t generation = generation_;
            auto step = handleAnswer(pending, message);
            if (step != AnswerStep::proceed || generation != generation_) return;
        }
    }
    if (answersSupported_) {
        const uint64_t generation = generation_;
        handOffToRegistry(message);
        if (generation != generation_) return;
    }
    if (method && reachesState(*method)) {
        const auto* params = objectMember(object, "params");
        auto threadID = params ? textMember(*params, "threadId") : std::nullopt;
        if (threadID && loaded_.contains(*threadID) && tracked_.contains(*threadID))
            state_.apply(message, byteCount, options_.now());
    }
}

CodexApprovalSource::AnswerStep CodexApprovalSource::handleAnswer(const Pending& pending, const JSONValue& message) {
    const auto& object = *message.objectValue();
    const bool hasError = object.contains("error");
    if (pending.call.kind == Call::Kind::resume && hasError) {
        emit("resume result=error latencyMs=" + std::to_string(latencyMs(pending.started)));
        subscribed_.erase(pending.call.threadID);
        registry_.retainEntries(subscribed_);
        reconcileAttempts();
        return AnswerStep::done;
    }
    const auto* result = objectMember(object, "result");
    if (hasError || !result) {
        disconnect();
        return AnswerStep::dropped;
    }
    switch (pending.call.kind) {
    case Call::Kind::read:
    case Call::Kind::resume: {
        const bool resume = pending.call.kind == Call::Kind::resume;
        const auto* thread = objectMember(*result, "thread");
        if (!thread || textMember(*thread, "id") != std::optional(pending.call.threadID)) {
            if (resume) emit("resume result=invalid-thread");
            disconnect();
            return AnswerStep::dropped;
        }
        if (resume) emit("resume result=success latencyMs=" + std::to_string(latencyMs(pending.started)));
        const auto& threadID = pending.call.threadID;
        if (tracked_.contains(threadID) && loaded_.contains(threadID)) {
            state_.applyThread(result->find("thread")->second);
            auto it = state_.threads.find(threadID);
            if (it == state_.threads.end() || it->second.wait != CodexApprovalState::Wait::approval) {
                auto keep = subscribed_;
                keep.erase(threadID);
                registry_.retainEntries(keep);
            }
        }
        return AnswerStep::proceed;
    }
    case Call::Kind::loaded:
        return handleLoaded(*result) ? AnswerStep::proceed : AnswerStep::dropped;
    case Call::Kind::initialize:
        return handleInitialize(*result) ? AnswerStep::done : AnswerStep::dropped;
    }
    return AnswerStep::done;
}

bool CodexApprovalSource::handleInitialize(const JSONValue::Object& result) {
    auto userAgent = result.find("userAgent");
    const bool present = userAgent != result.end() && userAgent->second.stringValue();
    const bool gate = userAgentGate(userAgent == result.end() ? nullptr : &userAgent->second);
    auto report = [&](bool supported) {
        emit(std::string("initialize userAgentPresent=") + flag(present) + " userAgentGate=" + flag(gate) +
             " answersEnabled=" + flag(options_.answersEnabled) + " answersSupported=" + flag(supported));
    };
    report(false);
    auto codexHome = textMember(result, "codexHome");
    bool homeGate = false;
    if (codexHome && options_.remoteHost) {
        homeGate = codexHome->starts_with("/") && codexHome->size() <= 4096 &&
                   (options_.home == "/" || *codexHome == options_.home.string());
    } else if (codexHome) {
        homeGate = !codexHome->empty() && resolved(*codexHome) == resolved(options_.home);
    }
    if (!homeGate) {
        emit("initialize homeGate=false");
        disconnect();
        return false;
    }
    answersSupported_ = options_.answersEnabled && attemptedFingerprints_.size() <= maxAttemptedFingerprints && gate;
    report(answersSupported_);
    initialized_ = true;
    retryDelay_ = 1;
    nextConnectionAttempt_ = minusInfinity;
    const uint64_t generation = generation_;
    sendJSON(JSONValue(JSONValue::Object{{"method", "initialized"}}));
    if (generation != generation_) return false;
    nextPollAt_ = minusInfinity;
    tick();
    return generation == generation_;
}

bool CodexApprovalSource::handleLoaded(const JSONValue::Object& result) {
    auto data = result.find("data");
    const auto* list = data == result.end() ? nullptr : data->second.arrayValue();
    bool allTexts = list != nullptr;
    if (list)
        for (const auto& element : *list) allTexts = allTexts && element.stringValue().has_value();
    if (!allTexts) {
        disconnect();
        return false;
    }
    const size_t limit = static_cast<size_t>(clampedLimit(options_.maxThreads));
    std::set<std::string> loaded;
    for (size_t i = 0; i < list->size() && i < limit; ++i) {
        auto id = (*list)[i].stringValue();
        if (isValidThreadID(*id)) loaded.emplace(*id);
    }
    for (const auto& id : loaded_)
        if (!loaded.contains(id)) {
            state_.retireRequests(id);
            state_.threads.erase(id);
        }
    loaded_ = std::move(loaded);
    const auto eligibleThreads = eligible();
    std::vector<std::string> gone;
    for (const auto& [id, thread] : state_.threads)
        if (!eligibleThreads.contains(id)) gone.push_back(id);
    for (const auto& id : gone) {
        state_.retireRequests(id);
        state_.threads.erase(id);
    }
    std::erase_if(subscribed_, [&](const std::string& id) { return !eligibleThreads.contains(id); });
    registry_.retainEntries(eligibleThreads);
    reconcileAttempts();
    std::string line = "subscription tracked=" + std::to_string(tracked_.size()) + " loaded=" + std::to_string(loaded_.size()) +
                       " eligible=" + std::to_string(eligibleThreads.size()) + " subscribed=" + std::to_string(subscribed_.size());
    if (lastSubscriptionDiagnostic_ != line) {
        lastSubscriptionDiagnostic_ = line;
        emit(line);
    }
    const uint64_t generation = generation_;
    for (const auto& id : eligibleThreads) {
        if (answersSupported_ && !subscribed_.contains(id)) {
            subscribed_.insert(id);
            sendRequest({Call::Kind::resume, id}, "thread/resume", {{"threadId", id}, {"excludeTurns", true}});
        } else {
            sendRequest({Call::Kind::read, id}, "thread/read", {{"threadId", id}, {"includeTurns", false}});
        }
        if (generation != generation_) return false;
    }
    return true;
}

void CodexApprovalSource::handOffToRegistry(const JSONValue& message) {
    const bool goOn = registry_.handle(message, host(), subscribed_, attemptedFingerprints_, uptime());
    const auto& reason = registry_.lastDiagnostic();
    if (!goOn) {
        emit("registry reason=" + reason.value_or("fence-exhausted"));
        return disconnect();
    }
    if (reason) emit("registry reason=" + *reason);
    reconcileAttempts();
}

std::set<std::string> CodexApprovalSource::eligible() const {
    std::set<std::string> out;
    for (const auto& id : tracked_)
        if (loaded_.contains(id)) out.insert(id);
    return out;
}

uint64_t CodexApprovalSource::latencyMs(double started) const {
    const double seconds = std::clamp(uptime() - started, 0.0, 3600.0);
    return static_cast<uint64_t>(seconds * 1000);
}

bool CodexApprovalSource::userAgentGate(const JSONValue* userAgent) {
    auto text = userAgent ? userAgent->stringValue() : std::nullopt;
    return text && !text->empty() && text->size() <= 1024 && !containsControlCharacters(*text);
}

// MARK: sending

void CodexApprovalSource::sendRequest(Call call, const std::string& method, JSONValue::Object params) {
    std::string id = "vazadar-observer-" + std::to_string(++serial_);
    pending_[id] = Pending{std::move(call), uptime()};
    sendJSON(JSONValue(JSONValue::Object{{"id", id}, {"method", method}, {"params", std::move(params)}}));
}

void CodexApprovalSource::sendJSON(const JSONValue& message, std::function<void()> onWritten) {
    auto encoded = message.sortedJSONData();
    if (!encoded) return disconnect();
    if (webSocket_) {
        std::weak_ptr<CodexApprovalSource> weak = weak_from_this();
        webSocket_->send(std::move(*encoded), [weak, generation = generation_, onWritten = std::move(onWritten)] {
            auto self = weak.lock();
            if (self && self->generation_ == generation && onWritten) onWritten();
        });
        return;
    }
    auto frame = CodexApprovalUnixWebSocket::frame(*encoded, CodexApprovalUnixWebSocket::textOpcode,
                                                   CodexApprovalUnixWebSocket::randomMask());
    if (!frame) return disconnect();
    if (write(*frame) && onWritten) onWritten();
}

bool CodexApprovalSource::write(std::string_view bytes) {
    if (!process_ || !process_->write(bytes)) {
        disconnect();
        return false;
    }
    return true;
}

// MARK: tracking and decisions

void CodexApprovalSource::update(std::set<std::string> trackedThreadIDs, std::set<std::string> activeThreadIDs) {
    queue_->async([weak = weak_from_this(), trackedThreadIDs = std::move(trackedThreadIDs),
                   activeThreadIDs = std::move(activeThreadIDs)] {
        auto self = weak.lock();
        if (!self) return;
        std::set<std::string> tracked;
        for (const auto& id : trackedThreadIDs) {
            if (tracked.size() >= maxTracked) break;
            if (isValidThreadID(id)) tracked.insert(id);
        }
        std::set<std::string> active;
        for (const auto& id : activeThreadIDs)
            if (tracked.contains(id)) active.insert(id);
        if (tracked == self->tracked_ && active == self->active_) return;
        for (const auto& id : self->tracked_)
            if (!tracked.contains(id)) {
                self->state_.retireRequests(id);
                self->state_.threads.erase(id);
            }
        std::erase_if(self->subscribed_, [&](const std::string& id) { return !tracked.contains(id); });
        self->registry_.retainEntries(tracked);
        self->reconcileAttempts();
        self->tracked_ = std::move(tracked);
        self->active_ = std::move(active);
        self->nextPollAt_ = minusInfinity;
        self->publish();
    });
}

bool CodexApprovalSource::canDecide(const PendingApprovalInfo& info) {
    VAZADAR_DCHECK_ON(queue_);
    if (!initialized_ || !answersSupported_ || attemptedFingerprints_.size() > maxAttemptedFingerprints) return false;
    const auto& target = info.appServerTarget;
    if (!target || target->host != host()) return false;
    const auto& thread = target->threadID;
    if (!loaded_.contains(thread) || !tracked_.contains(thread) || !subscribed_.contains(thread)) return false;
    return registry_.isAnswerable(info, uptime());
}

void CodexApprovalSource::decide(PendingApprovalInfo info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion) {
    queue_->async([weak = weak_from_this(), info = std::move(info), allow, completion = std::move(completion)]() mutable {
        auto self = weak.lock();
        if (!self) return completion(ApprovalDecisionOutcome::unknownRequest);
        std::optional<JSONValue> response;
        auto print = self->registry_.fingerprint(info.requestID);
        if (self->initialized_ && self->answersSupported_ &&
            self->attemptedFingerprints_.size() <= maxAttemptedFingerprints && print)
            response = self->registry_.decisionResponse(info, allow, self->uptime());
        auto key = response ? CodexAppServerApprovalRegistry::requestKey(response->member("id")) : std::nullopt;
        if (!key) return completion(ApprovalDecisionOutcome::unknownRequest);
        // Recorded before the bytes go out: this request is never answered again.
        self->attemptedFingerprints_.insert(*print);
        self->attempts_[info.requestID] = Attempt{*key, self->uptime(), false, std::move(completion)};
        self->publish();
        std::weak_ptr<CodexApprovalSource> weakSelf = self;
        self->sendJSON(*response, [weakSelf, id = info.requestID] {
            if (auto source = weakSelf.lock()) source->markWritten(id);
        });
    });
}

void CodexApprovalSource::markWritten(const std::string& requestID) {
    if (auto it = attempts_.find(requestID); it != attempts_.end()) it->second.written = true;
}

void CodexApprovalSource::reconcileAttempts() {
    for (auto it = attempts_.begin(); it != attempts_.end();) {
        if (registry_.containsUID(it->first)) {
            ++it;
            continue;
        }
        auto attempt = std::move(it->second);
        it = attempts_.erase(it);
        auto outcome = registry_.resolved().contains(attempt.wireKey) ? ApprovalDecisionOutcome::delivered
                       : attempt.written                                ? ApprovalDecisionOutcome::sent
                                                                        : ApprovalDecisionOutcome::unknownRequest;
        attempt.completion(outcome);
    }
}

// MARK: publication

void CodexApprovalSource::publish() {
    rescheduleTimer();
    Output output{initialized_, state_.threads, loaded_, answersSupported_, subscribed_, registry_.pendingApprovals()};
    if (lastOutput_ == output) return;
    lastOutput_ = output;
    if (onChange_) onChange_(output);
}

void CodexApprovalSource::emit(const std::string& line) const {
    if (options_.diagnostic) options_.diagnostic(line);
}

}  // namespace vazadar
