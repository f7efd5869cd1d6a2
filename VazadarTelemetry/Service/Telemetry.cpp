#include "VazadarTelemetry/Service/Telemetry.hpp"

#include <algorithm>
#include <utility>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/Net/URLParts.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarTelemetry/Aggregates/TelemetryDay.hpp"
#include "VazadarTelemetry/Diagnostics/CrashDiagnostics.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"
#include "VazadarTelemetry/Store/TelemetryDefaultsKey.hpp"
#include "VazadarTelemetry/Upload/HTTPSTelemetryTransport.hpp"
#include "VazadarTelemetry/Upload/LoopbackTelemetryTransport.hpp"

#ifndef VAZADAR_TELEMETRY_URL
#define VAZADAR_TELEMETRY_URL ""
#endif

namespace vazadar {

struct Telemetry::UploadRun {
    uint64_t generation = 0;
    std::vector<std::string> days;
    size_t next = 0;
};

namespace {

std::string lowercased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// An override is "https" to any host, or "http" to this computer only.
std::optional<std::string> acceptedOverride(const std::string& text) {
    auto parts = URLParts::parse(text);
    if (!parts || !parts->scheme || !parts->host || parts->host->empty()) return std::nullopt;
    const std::string scheme = lowercased(*parts->scheme);
    if (scheme == "https") return text;
    if (scheme == "http" && LoopbackTelemetryTransport::loopbackTarget(text)) return text;
    return std::nullopt;
}

}  // namespace

std::string_view Telemetry::defaultEndpoint() { return VAZADAR_TELEMETRY_URL; }

std::shared_ptr<Telemetry> Telemetry::make(Config config) {
    if (!config.now) config.now = [] { return Date::now(); };
    if (!config.developerMode) config.developerMode = [] { return false; };
    if (!config.platformUUID) config.platformUUID = [] { return MachineID::platformUUID(); };
    if (!config.makeTransport)
        config.makeTransport = [](const std::string& endpoint) -> std::shared_ptr<TelemetryTransport> {
            if (LoopbackTelemetryTransport::loopbackTarget(endpoint)) return std::make_shared<LoopbackTelemetryTransport>();
            if (TLSTarget::parse(endpoint, false)) return std::make_shared<HTTPSTelemetryTransport>();
            return nullptr;
        };
    if (!config.schedule) {
        std::weak_ptr<MainQueue> main = config.main;
        config.schedule = [main](double seconds, std::function<void()> action) {
            if (auto queue = main.lock()) queue->postAfter(seconds, std::move(action));
        };
    }
    return std::shared_ptr<Telemetry>(new Telemetry(std::move(config)));
}

Telemetry::Telemetry(Config config) : config_(std::move(config)), store_(config_.directory) {}

Telemetry::~Telemetry() {
    for (auto& timer : timers_) timer.invalidate();
}

Date Telemetry::now() const { return config_.now(); }

std::string Telemetry::today() const { return telemetryDay(now()); }

bool Telemetry::disabled() const { return config_.defaults->boolean(TelemetryDefaultsKey::disabled).value_or(false); }

bool Telemetry::recordsExits() const { return config_.recordsExits.value_or(!config_.testHost); }

std::optional<std::string> Telemetry::effectiveEndpoint() const {
    if (auto text = config_.defaults->string(TelemetryDefaultsKey::endpoint))
        if (auto accepted = acceptedOverride(*text)) return accepted;
    if (!config_.environment.isValid()) return std::nullopt;
    if (config_.endpoint) return config_.endpoint;
    if (config_.testHost || defaultEndpoint().empty()) return std::nullopt;
    return std::string(defaultEndpoint());
}

bool Telemetry::isActive() const {
    if (!launched_ || disabled() || !effectiveEndpoint()) return false;
    return !file_.stopUntil || now() >= *file_.stopUntil;
}

template <class Arg, class Action>
std::function<void(Arg)> Telemetry::onMain(Action action) {
    return [weak = weak_from_this(), main = config_.main, action = std::move(action)](Arg arg) {
        main->post([weak, action, arg = std::move(arg)] {
            if (auto self = weak.lock()) action(*self, arg);
        });
    };
}

void Telemetry::scheduleOnce(double seconds, std::function<void(Telemetry&)> action) {
    MainTimer timer = MainTimer::make();
    timers_.push_back(timer);
    config_.schedule(seconds, timer.guard([weak = weak_from_this(), action = std::move(action)] {
        if (auto self = weak.lock()) action(*self);
    }));
}

void Telemetry::scheduleRepeating(double first, double interval, std::function<void(Telemetry&)> action) {
    MainTimer timer = MainTimer::make();
    timers_.push_back(timer);
    auto fire = std::make_shared<std::function<void()>>();
    *fire = [weak = weak_from_this(), timer, interval, action = std::move(action),
             weakFire = std::weak_ptr<std::function<void()>>(fire)] {
        auto self = weak.lock();
        if (!self || !timer.isValid()) return;
        // The next fire is due one interval after this one.
        if (auto again = weakFire.lock()) self->config_.schedule(interval, timer.guard([again] { (*again)(); }));
        action(*self);
    };
    // The closure keeps itself alive through the scheduled copies.
    config_.schedule(first, timer.guard([fire] { (*fire)(); }));
}

void Telemetry::startUploadRun() {
    config_.main->post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->sendDue();
    });
}

// MARK: start and launch

void Telemetry::start(std::function<TelemetrySample()> sampleProvider) {
    settingsSnapshot_ = [sampleProvider] { return sampleProvider().settings; };
    launch(sampleProvider().settings);
    if (isActive() && recordsExits()) CrashDiagnostics::shared().start(weak_from_this(), config_.main);
    if (isFirstLaunch_ || disabled()) startUploadRun();
    scheduleRepeating(sampleInterval, sampleInterval, [sampleProvider](Telemetry& self) { self.tick(sampleProvider); });
    scheduleOnce(firstUploadDelay, [](Telemetry& self) { self.startUploadRun(); });
    scheduleRepeating(firstUploadDelay + uploadInterval, uploadInterval, [](Telemetry& self) { self.startUploadRun(); });
    if (!isFirstLaunch_ && !disabled() && file_.exits && !file_.exits->empty())
        scheduleOnce(config_.earlyExitSendDelay, [](Telemetry& self) { self.startUploadRun(); });
}

void Telemetry::launch(const TelemetrySettings& settings) {
    launched_ = true;
    lastDisabled_ = disabled();
    lastSettings_ = settings;
    if (lastDisabled_) {
        forgetPending_ = !config_.defaults->boolean(TelemetryDefaultsKey::forgotten).value_or(false);
        (void)store_.remove();
        ExitRecorder::end(config_.directory);
        file_ = TelemetryFile();
        return;
    }
    config_.defaults->remove(TelemetryDefaultsKey::forgotten);
    if (!effectiveEndpoint()) return;
    std::error_code error;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(store_.url(), error));
    file_ = store_.load();
    if (file_.stopUntil && now() >= *file_.stopUntil) file_.stopUntil.reset();
    if (!isActive()) return;
    isFirstLaunch_ = !existed;
    std::optional<TelemetryEnvironment> lastEnvironment;
    if (!file_.days.empty()) {
        auto latest = std::ranges::max_element(file_.days, {}, &DayAggregate::day);
        lastEnvironment = latest->environment;
    }
    const bool wasRunning = file_.running;
    recordStart();
    if (wasRunning) {
        if (auto record = ExitRecorder::collect(config_.directory, today(), lastEnvironment)) storeExit(*record);
    } else if (auto record = ExitRecorder::collect(config_.directory, today(), std::nullopt);
               record && record->reason == "crash") {
        storeExit(*record);
    }
    pruneExits();
    file_.running = true;
    save();
    if (recordsExits()) ExitRecorder::begin(config_.directory, config_.environment, edition);
}

void Telemetry::tick(const std::function<TelemetrySample()>& sampleProvider) {
    const TelemetrySample sample = sampleProvider();
    if (isActive()) {
        lastSettings_ = sample.settings;
        applySample(sample);
    }
    if (++ticks_ % 5 == 0) save();
}

// MARK: today's aggregate and exits

void Telemetry::updateToday(const std::function<void(DayAggregate&)>& change) {
    const std::string day = today();
    if (!todayAggregate()) {
        DayAggregate created(day, config_.environment);
        if (lastSettings_) created.settings = lastSettings_;
        else if (!file_.days.empty()) created.settings = file_.days.back().settings;
        file_.days.push_back(std::move(created));
    }
    const std::string cutoff = telemetryDay(now().addingTimeInterval(-exitAgeLimit));
    std::vector<DayAggregate> older;
    std::optional<DayAggregate> current;
    for (auto& aggregate : file_.days) {
        if (aggregate.day == day) {
            if (!current) current = std::move(aggregate);
        } else if (aggregate.day >= cutoff) {
            older.push_back(std::move(aggregate));
        }
    }
    std::ranges::stable_sort(older, {}, &DayAggregate::day);
    if (older.size() > maxOlderDays) older.erase(older.begin(), older.end() - maxOlderDays);
    if (!current) {
        file_.days = std::move(older);
        return;
    }
    current->environment = config_.environment;
    change(*current);
    older.push_back(std::move(*current));
    file_.days = std::move(older);
}

DayAggregate* Telemetry::todayAggregate() {
    const std::string day = today();
    auto found = std::ranges::find(file_.days, day, &DayAggregate::day);
    return found == file_.days.end() ? nullptr : &*found;
}

void Telemetry::recordStart() {
    const bool unclean = file_.running;
    updateToday([unclean](DayAggregate& day) {
        day.starts = std::min(day.starts + 1, DayAggregate::maxCount);
        if (unclean) day.unclean = std::min(day.unclean + 1, DayAggregate::maxCount);
    });
}

void Telemetry::applySample(const TelemetrySample& sample) {
    updateToday([&](DayAggregate& day) { day.record(sample); });
}

void Telemetry::storeExit(const ExitRecord& record) {
    auto& exits = file_.exits.emplace(file_.exits.value_or(std::vector<ExitRecord>{}));
    std::erase_if(exits, [&](const ExitRecord& stored) { return stored.id == record.id; });
    exits.push_back(record);
    if (exits.size() > maxStoredExits) exits.erase(exits.begin(), exits.end() - maxStoredExits);
}

void Telemetry::pruneExits() {
    if (!file_.exits) return;
    const std::string cutoff = telemetryDay(now().addingTimeInterval(-exitAgeLimit));
    std::erase_if(*file_.exits, [&](const ExitRecord& record) { return record.day < cutoff; });
    if (file_.exits->empty()) file_.exits.reset();
}

void Telemetry::removeExits(const std::vector<std::string>& ids) {
    if (ids.empty() || !file_.exits) return;
    std::erase_if(*file_.exits, [&](const ExitRecord& record) { return std::ranges::find(ids, record.id) != ids.end(); });
    if (file_.exits->empty()) file_.exits.reset();
}

void Telemetry::removeDay(const std::string& day) {
    std::erase_if(file_.days, [&](const DayAggregate& aggregate) { return aggregate.day == day; });
}

void Telemetry::save() {
    if (!isActive()) {
        if (!launched_ || !file_.stopUntil || now() >= *file_.stopUntil || disabled()) return;
    }
    (void)store_.save(file_);
}

std::vector<std::string> Telemetry::closedDays() const {
    const std::string day = today();
    std::vector<std::string> days;
    for (const auto& aggregate : file_.days)
        if (aggregate.day != day) days.push_back(aggregate.day);
    std::ranges::sort(days);
    return days;
}

// MARK: recording

void Telemetry::recordUIEvent(UICounter counter) {
    if (isActive()) updateToday([counter](DayAggregate& day) { day.countUI(counter); });
}

void Telemetry::recordError(ErrorCounter kind) {
    if (isActive()) updateToday([kind](DayAggregate& day) { day.countError(kind); });
}

void Telemetry::recordApproval(bool allowed) {
    if (isActive()) updateToday([allowed](DayAggregate& day) { day.countApproval(allowed); });
}

void Telemetry::record(const TelemetrySample& sample) {
    if (!isActive()) return;
    lastSettings_ = sample.settings;
    applySample(sample);
}

void Telemetry::recordExit(const ExitRecord& record) {
    if (!isActive()) return;
    storeExit(record);
    save();
}

void Telemetry::observe(std::span<const SessionSnapshot> sessions) {
    if (!isActive()) return;
    std::set<std::string, std::less<>> requests;
    std::set<AnonymousIDCharacters> questions;
    for (const auto& session : sessions) {
        if (session.pendingApproval) requests.insert(session.pendingApproval->requestID);
        if (session.activity == SessionActivity::waitingQuestion)
            questions.insert(anonymousIDCharacters(session.uid()));
    }
    int64_t newRequests = 0, newQuestions = 0;
    for (const auto& id : requests) newRequests += seenRequests_.contains(id) ? 0 : 1;
    for (const auto& id : questions) newQuestions += seenQuestions_.contains(id) ? 0 : 1;
    seenRequests_ = std::move(requests);
    seenQuestions_ = std::move(questions);

    const std::string day = today();
    if (seenDay_ != day || !todayAggregate()) {
        seenSessions_.clear();
        seenSubagents_.clear();
        seenDay_ = day;
    }
    std::vector<SessionSnapshot> fresh;
    for (const auto& session : sessions) {
        const std::string uid = session.uid();
        bool added = seenSessions_.insert(SeenSession{anonymousIDCharacters(uid), session.model}).second;
        for (const auto& subagent : session.subagents)
            added = seenSubagents_.insert(anonymousIDCharacters({uid, "/", subagent.id})).second || added;
        if (added) fresh.push_back(session);
    }
    if (fresh.empty() && newRequests == 0 && newQuestions == 0) return;
    updateToday([&](DayAggregate& aggregate) {
        aggregate.noteSessions(fresh);
        for (int64_t i = 0; i < newRequests; ++i) DayAggregate::count(aggregate.approvals, "shown");
        for (int64_t i = 0; i < newQuestions; ++i) DayAggregate::count(aggregate.approvals, "questions");
    });
}

// MARK: preferences and termination

void Telemetry::preferencesChanged() {
    if (!launched_) return;
    const bool now = disabled();
    if (now == lastDisabled_) return;
    lastDisabled_ = now;
    ++preferenceGeneration_;
    seenRequests_.clear();
    seenQuestions_.clear();
    seenSessions_.clear();
    seenSubagents_.clear();
    seenDay_.reset();
    lastCurrentAttemptAt_.reset();
    lastSuccessfulCurrentPayload_.reset();
    if (now) {
        (void)store_.remove();
        ExitRecorder::end(config_.directory);
        file_ = TelemetryFile();
        forgetPending_ = true;
        config_.defaults->remove(TelemetryDefaultsKey::forgotten);
        if (sending_) sendAfterCurrent_ = true;
        else startUploadRun();
        return;
    }
    config_.defaults->remove(TelemetryDefaultsKey::forgotten);
    if (settingsSnapshot_) lastSettings_ = settingsSnapshot_();
    file_.running = true;
    save();
    if (recordsExits()) ExitRecorder::begin(config_.directory, config_.environment, edition);
}

void Telemetry::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (auto& timer : timers_) timer.invalidate();
    timers_.clear();
    if (!isActive()) return;
    file_.running = false;
    ExitRecorder::markCleanExit();
    save();
    finish();
}

void Telemetry::finish() {
    if (forgetPending_) return;
    const auto endpoint = effectiveEndpoint();
    if (!endpoint || !todayAggregate()) return save();
    if (file_.lastPartialAt && now().timeIntervalSince(*file_.lastPartialAt) < uploadInterval) return save();
    auto body = payload(today(), true);
    if (!body) return save();
    const auto reply = makeSender().sendBlocking(body->bytes, terminationSendLimit);
    if (auto* stop = std::get_if<TelemetrySender::Stop>(&reply.outcome)) return applyStop(stop->days);
    if (std::holds_alternative<TelemetrySender::Accepted>(reply.outcome)) {
        file_.lastPartialAt = now();
        lastSuccessfulCurrentPayload_ = body->bytes;
        if (reply.exitsStored) removeExits(body->exitIDs);
    }
    save();
}

// MARK: uploads

const MachineID::Resolved& Telemetry::identity() {
    if (!identity_) identity_ = MachineID::resolve(*config_.defaults, config_.platformUUID());
    return *identity_;
}

TelemetrySender Telemetry::makeSender() const {
    const std::string endpoint = effectiveEndpoint().value_or("");
    return TelemetrySender(endpoint, config_.environment.appVersion,
                           endpoint.empty() ? nullptr : config_.makeTransport(endpoint));
}

std::optional<Payload::Body> Telemetry::payload(const std::string& day, bool partial) {
    auto found = std::ranges::find(file_.days, day, &DayAggregate::day);
    if (found == file_.days.end()) return std::nullopt;
    Payload payload;
    payload.day = *found;
    if (settingsSnapshot_) payload.day.settings = settingsSnapshot_();
    payload.exits = file_.exits.value_or(std::vector<ExitRecord>{});
    const auto& machine = identity();
    payload.mid = machine.id;
    payload.idSrc = machine.source;
    payload.partial = partial;
    payload.dev = config_.developerMode();
    return Payload::bounded(payload);
}

void Telemetry::sendDue() {
    if (!launched_ || sending_) return;
    preferencesChanged();
    sending_ = true;
    if (disabled() || forgetPending_) return forget([](Telemetry& self) { self.endRun(); });
    if (!isActive()) return endRun();
    // The run's exchanges go through one sender, let go on the main queue when the run ends.
    runSender_ = makeSender();
    auto run = std::make_shared<UploadRun>(UploadRun{preferenceGeneration_, closedDays(), 0});
    uploadNextDay(run);
}

bool Telemetry::abandoned(const UploadRun& run) const {
    return preferenceGeneration_ != run.generation || disabled();
}

void Telemetry::uploadNextDay(const std::shared_ptr<UploadRun>& run) {
    while (run->next < run->days.size()) {
        const std::string day = run->days[run->next++];
        auto body = payload(day, false);
        if (!body) {
            removeDay(day);
            continue;
        }
        runSender_->send(body->bytes, onMain<TelemetrySender::Reply>(
                                          [run, day, ids = body->exitIDs](Telemetry& self, TelemetrySender::Reply reply) {
                                              self.closedDayReplied(run, day, ids, reply);
                                          }));
        return;
    }
    uploadToday(run);
}

void Telemetry::closedDayReplied(const std::shared_ptr<UploadRun>& run, const std::string& day,
                                 const std::vector<std::string>& ids, const TelemetrySender::Reply& reply) {
    if (abandoned(*run)) return endRun();
    if (auto* stop = std::get_if<TelemetrySender::Stop>(&reply.outcome)) {
        applyStop(stop->days);
        return endRun();
    }
    if (std::holds_alternative<TelemetrySender::Accepted>(reply.outcome)) {
        if (reply.exitsStored) removeExits(ids);
        removeDay(day);
    } else if (std::holds_alternative<TelemetrySender::Rejected>(reply.outcome)) {
        removeDay(day);
    }
    uploadNextDay(run);
}

void Telemetry::uploadToday(const std::shared_ptr<UploadRun>& run) {
    if (isActive()) {
        const Date current = now();
        if (!lastCurrentAttemptAt_ || current.timeIntervalSince(*lastCurrentAttemptAt_) >= uploadInterval) {
            auto body = payload(today(), true);
            if (body && body->bytes != lastSuccessfulCurrentPayload_) {
                lastCurrentAttemptAt_ = current;
                runSender_->send(body->bytes,
                                 onMain<TelemetrySender::Reply>([run, body = *body](Telemetry& self, TelemetrySender::Reply reply) {
                                     self.todayReplied(run, body, reply);
                                 }));
                return;
            }
        }
    }
    save();
    endRun();
}

void Telemetry::todayReplied(const std::shared_ptr<UploadRun>& run, const Payload::Body& body,
                             const TelemetrySender::Reply& reply) {
    if (abandoned(*run)) return endRun();
    if (auto* stop = std::get_if<TelemetrySender::Stop>(&reply.outcome)) {
        applyStop(stop->days);
        return endRun();
    }
    if (std::holds_alternative<TelemetrySender::Accepted>(reply.outcome)) {
        lastSuccessfulCurrentPayload_ = body.bytes;
        if (reply.exitsStored) removeExits(body.exitIDs);
    }
    save();
    endRun();
}

void Telemetry::endRun() {
    sending_ = false;
    runSender_.reset();
    if (sendAfterCurrent_) {
        sendAfterCurrent_ = false;
        startUploadRun();
    }
}

void Telemetry::applyStop(int64_t days) {
    const int64_t clamped = std::clamp<int64_t>(days, 1, 90);
    file_ = TelemetryFile();
    file_.stopUntil = now().addingTimeInterval(static_cast<double>(clamped) * 86400);
    (void)store_.save(file_);
}

void Telemetry::forget(std::function<void(Telemetry&)> done) {
    if (config_.defaults->boolean(TelemetryDefaultsKey::forgotten).value_or(false)) return done(*this);
    if (disabled()) {
        (void)store_.remove();
        ExitRecorder::end(config_.directory);
        file_ = TelemetryFile();
    }
    if (!effectiveEndpoint()) return done(*this);
    JSON body = JSON::object();
    body["forget"] = true;
    body["mid"] = identity().id;
    body["v"] = 1;
    auto bytes = encodeJSON(body);
    if (!bytes) return done(*this);
    forgetSender_ = makeSender();
    forgetSender_->post(*bytes, true,
                      onMain<TelemetrySender::Outcome>([done = std::move(done)](Telemetry& self, TelemetrySender::Outcome outcome) {
                          self.forgetSender_.reset();
                          if (std::holds_alternative<TelemetrySender::Accepted>(outcome)) {
                              self.forgetPending_ = false;
                              if (self.disabled()) self.config_.defaults->set(TelemetryDefaultsKey::forgotten, true);
                          }
                          done(self);
                      }));
}

}  // namespace vazadar
