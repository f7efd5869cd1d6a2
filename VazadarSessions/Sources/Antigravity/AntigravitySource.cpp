#include "VazadarSessions/Sources/Antigravity/AntigravitySource.hpp"

#include <algorithm>

#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationState.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

namespace vazadar {

namespace {

SessionTimings recordTimings() { return SessionTrackerEnvironment::defaultTimings(); }

template <class Map>
void keepRows(Map& map, const std::map<std::string, AntigravityConversation>& rows) {
    std::erase_if(map, [&](const auto& entry) { return !rows.contains(entry.first); });
}

}  // namespace

std::shared_ptr<AntigravitySource> AntigravitySource::create(Options options, std::function<void(const Output&)> onChange) {
    return std::shared_ptr<AntigravitySource>(new AntigravitySource(std::move(options), std::move(onChange)));
}

AntigravityStore AntigravitySource::makeStore(const std::filesystem::path& root) {
    return AntigravityStore(root, std::make_shared<AntigravityResultCache>(), [] { return Date::now(); },
                            idleBlobRefreshInterval);
}

AntigravitySource::AntigravitySource(Options options, std::function<void(const Output&)> onChange)
    : options_(std::move(options)),
      onChange_(std::move(onChange)),
      queue_(std::make_shared<SerialQueue>(options_.labelPrefix + ".app.sessions.antigravity")),
      store_(makeStore(options_.root)) {}

AntigravitySource::~AntigravitySource() {
    if (timer_) timer_->cancel();
}

void AntigravitySource::start() {
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->startOnQueue();
    });
}

void AntigravitySource::stop() {
    if (queue_->isCurrent()) return stopOnQueue();
    queue_->sync([this] { stopOnQueue(); });
}

void AntigravitySource::setAnswersEnabled(bool enabled) {
    queue_->async([weak = weak_from_this(), enabled] {
        auto self = weak.lock();
        if (!self) return;
        self->answersEnabled_ = enabled;
        self->poll();
    });
}

void AntigravitySource::receiveHookEvent(HookEvent event) {
    queue_->async([weak = weak_from_this(), event = std::move(event)] {
        if (auto self = weak.lock()) self->applyHookEvent(event);
    });
}

void AntigravitySource::acknowledge(std::string sessionID) {
    queue_->async([weak = weak_from_this(), sessionID = std::move(sessionID)] {
        if (auto self = weak.lock()) self->acknowledgeOnQueue(sessionID);
    });
}

void AntigravitySource::startOnQueue() {
    VAZADAR_DCHECK_ON(queue_);
    if (running_) return;
    ++generation_;
    running_ = true;
    poll();
    timer_ = queue_->repeating(options_.pollInterval, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->poll();
    });
}

void AntigravitySource::stopOnQueue() {
    VAZADAR_DCHECK_ON(queue_);
    running_ = false;
    ++generation_;
    if (timer_) timer_->cancel();
    timer_.reset();
    options_.stopTransport();
    store_ = makeStore(options_.root);
    rows_.clear();
    hooks_.clear();
    doneAt_.clear();
    acknowledged_.clear();
    activitySince_.clear();
    firstObserved_.clear();
    questionSeen_.clear();
    attempted_.clear();
    text_.clear();
    textReads_.clear();
    textRevisions_.clear();
    textInFlight_.clear();
    textTurnFloors_.clear();
    previous_.reset();
    textOwner_.reset();
}

void AntigravitySource::poll() {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_) return;
    auto list = store_.readConversations();
    if (!list) {
        if (!PathStatus::of(store_.databasePath(), false)) {
            rows_.clear();
            hooks_.clear();
            doneAt_.clear();
            acknowledged_.clear();
        }
        publish(false);
        return;
    }
    Date now = options_.now();
    std::set<std::string> questionKeys;
    for (const auto& c : *list) {
        if (c.question) {
            auto key = c.question->requestID();
            questionSeen_.try_emplace(key, now);
            questionKeys.insert(key);
        }
        firstObserved_.try_emplace(c.id, now);
        auto previous = rows_.find(c.id);
        if (previous == rows_.end()) continue;
        const auto& p = previous->second;
        auto run = antigravityRunActivity(c);
        if (run == SessionActivity::thinking) {
            bool sameTurn = p.lastUserInputAt == c.lastUserInputAt && p.notFullyIdle;
            if (!sameTurn) {
                doneAt_.erase(c.id);
                acknowledged_.erase(c.id);
                hooks_.erase(c.id);
                text_.erase(c.id);
                textRevisions_.erase(c.id);
                if (!p.notFullyIdle) textTurnFloors_[c.id] = p.stepCount && *p.stepCount >= 0 ? *p.stepCount : 0;
            }
        }
        if (p.notFullyIdle && run == SessionActivity::idle) doneAt_[c.id] = now;
    }
    rows_.clear();
    for (auto& c : *list) rows_.emplace(c.id, std::move(c));

    pruneText();
    keepRows(textReads_, rows_);
    keepRows(textRevisions_, rows_);
    keepRows(textTurnFloors_, rows_);
    keepRows(hooks_, rows_);
    keepRows(doneAt_, rows_);
    keepRows(acknowledged_, rows_);
    keepRows(firstObserved_, rows_);
    std::erase_if(questionSeen_, [&](const auto& entry) { return !questionKeys.contains(entry.first); });

    scheduleTextReads(now);
    publish(true);
}

void AntigravitySource::publish(bool storeReadable) {
    VAZADAR_DCHECK_ON(queue_);
    Date now = options_.now();
    bool appRunning = options_.isRunning();
    bool available = storeReadable && appRunning;

    std::optional<AntigravityQuestionTransport> transport;
    if (available && std::any_of(rows_.begin(), rows_.end(), [](const auto& e) { return e.second.question.has_value(); }))
        transport = options_.questionTransport();

    std::vector<const AntigravityConversation*> ordered;
    ordered.reserve(rows_.size());
    for (const auto& [id, c] : rows_) ordered.push_back(&c);
    std::sort(ordered.begin(), ordered.end(), antigravityNewestFirst);

    static const SessionTimings timings = recordTimings();
    Output output;
    for (const auto* cp : ordered) {
        const auto& c = *cp;
        auto base = antigravityBaseActivity(c);
        bool live = available && (base == SessionActivity::thinking || base == SessionActivity::waitingQuestion);
        Date lastActivity = c.updatedAt > Date::fromUnix(0) ? c.updatedAt : [&] {
            auto first = firstObserved_.find(c.id);
            return first != firstObserved_.end() ? first->second : now;
        }();
        if (!live && (now.timeIntervalSince(lastActivity) > options_.recencyWindow ||
                      static_cast<int64_t>(output.sessions.size()) >= options_.maxSessions))
            continue;

        auto hook = hooks_.find(c.id);
        const SessionRecord* rec = hook == hooks_.end() ? nullptr : &hook->second;
        auto textEntry = text_.find(c.id);
        const TextState* text = textEntry == text_.end() ? nullptr : &textEntry->second;

        SessionActivity activity = SessionActivity::offline;
        if (available) {
            switch (base) {
            case SessionActivity::idle: {
                activity = SessionActivity::idle;
                auto done = doneAt_.find(c.id);
                if (!acknowledged_.contains(c.id) && done != doneAt_.end() &&
                    now.timeIntervalSince(done->second) < doneDecay)
                    activity = SessionActivity::done;
                break;
            }
            case SessionActivity::thinking: {
                if (rec && now.timeIntervalSince(rec->lastEventAt) <= hookWindow &&
                    rec->lastEventAt >= c.lastUserInputAt.value_or(Date::distantPast())) {
                    auto d = rec->deriveActivity(now, timings);
                    if (d.activity == SessionActivity::tool || d.activity == SessionActivity::error) {
                        activity = d.activity;
                        break;
                    }
                }
                activity = SessionActivity::thinking;
                if (text && (text->value.generating || now.timeIntervalSince(text->changedAt) <= streamingWindow))
                    activity = SessionActivity::streaming;
                break;
            }
            default: activity = base; break;
            }
        }

        Date since = now;
        auto known = activitySince_.find(c.id);
        if (known != activitySince_.end() && known->second.first == activity) since = known->second.second;
        else if (known == activitySince_.end() && c.updatedAt > Date::fromUnix(0)) since = std::min(c.updatedAt, now);
        activitySince_[c.id] = {activity, since};

        std::optional<std::string> toolLabel;
        std::optional<ToolKind> toolKind;
        if (activity == SessionActivity::tool && rec && !rec->openTools.empty()) {
            toolLabel = rec->openTools.back().label;
            toolKind = toolKindFor(rec->openTools.back().name, std::nullopt);
        }
        std::optional<std::string> statusDetail;
        if (activity == SessionActivity::error) statusDetail = "Antigravity execution failed";
        else if (activity == SessionActivity::waitingQuestion) statusDetail = "Waiting in Antigravity";

        Date lastEventAt = std::max(rec ? rec->lastEventAt : Date::distantPast(), c.updatedAt);
        output.sessions.push_back(SessionSnapshot::make({
            .id = c.id,
            .agent = AgentKind::antigravity,
            .host = std::string(localHost),
            .title = c.title,
            .cwd = c.cwd,
            .model = rec ? rec->model : std::nullopt,
            .activity = activity,
            .activitySince = since,
            .toolLabel = toolLabel,
            .toolKind = toolKind,
            .messageText = text ? std::optional<std::string>(text->value.text) : std::nullopt,
            .messageID = text ? std::optional<std::string>(text->value.messageID) : std::nullopt,
            .statusDetail = statusDetail,
            .subagentCount = 0,
            .slot = 0,
            .entrypoint = std::string("antigravity-desktop"),
            .openURL = std::nullopt,
            .isBackground = false,
            .receivesHooks = rec != nullptr,
            .lastEventAt = lastEventAt,
            .pendingQuestion = pendingQuestion(c, live, transport, now),
            .subagents = std::vector<SubagentSnapshot>{},
        }));
    }
    keepRows(activitySince_, rows_);

    if (previous_ && *previous_ == output) return;
    previous_ = output;
    onChange_(output);
}

void AntigravitySource::applyHookEvent(const HookEvent& event) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || event.agent != AgentKind::antigravity || event.host != localHost) return;
    poll();
    auto found = hooks_.find(event.sessionID);
    SessionRecord rec = found != hooks_.end()
                            ? found->second
                            : SessionRecord(SessionKey{AgentKind::antigravity, std::string(localHost), event.sessionID},
                                            event.receivedAt);
    if (event.receivedAt < rec.lastEventAt) return;
    if (!(event.name == HookEventName::userPromptSubmit && rec.turnOpen)) rec.apply(event);
    if (const auto* model = event.payload.member("model"))
        if (auto text = model->stringValue(); text && !text->empty()) rec.model = std::string(*text);
    hooks_[event.sessionID] = std::move(rec);
    if (!rows_.contains(event.sessionID)) poll();
    else publish(true);
}

void AntigravitySource::acknowledgeOnQueue(const std::string& sessionID) {
    VAZADAR_DCHECK_ON(queue_);
    auto row = rows_.find(sessionID);
    if (!running_ || row == rows_.end()) return;
    acknowledged_[sessionID] = row->second.lastUserInputAt.value_or(row->second.updatedAt);
    if (auto hook = hooks_.find(sessionID); hook != hooks_.end()) hook->second.doneAt.reset();
    doneAt_.erase(sessionID);
    publish(true);
}

}  // namespace vazadar
