#include "VazadarSessions/Sources/Adapter/ExternalAdapterSource.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarPlatform/Crypto/HMACSHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Process/OwnLiveProcess.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterAllowFingerprint.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterFieldRules.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRegistration.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRequestParsing.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRequestGuards.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterSessionUpdate.hpp"

namespace vazadar {

namespace {

std::string keyText(const SessionKey& key) { return key.agent.rawValue + "/" + key.host + "/" + key.id; }

std::vector<std::string> splitSegments(std::string_view path) {
    std::vector<std::string> segments;
    size_t start = 0;
    while (true) {
        auto slash = path.find('/', start);
        segments.emplace_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return segments;
        start = slash + 1;
    }
}

std::string colourText(uint32_t colour) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) text.push_back(digits[(colour >> shift) & 0xF]);
    return text;
}

JSONValue paletteJSON(const AdapterPaletteSpec& palette) {
    JSONValue::Object o{{"baseHue", palette.baseHue}, {"chroma", palette.chroma}, {"lightness", palette.lightness}};
    if (palette.attentionHue) o.emplace("attentionHue", *palette.attentionHue);
    if (palette.states && !palette.states->empty()) {
        JSONValue::Object states;
        for (const auto& [state, colour] : *palette.states) states.emplace(std::string(toString(state)), colourText(colour));
        o.emplace("states", std::move(states));
    }
    return JSONValue(std::move(o));
}

}  // namespace

std::shared_ptr<ExternalAdapterSource> ExternalAdapterSource::create(Options options,
                                                                     std::function<void(const Output&)> onChange) {
    auto source = std::shared_ptr<ExternalAdapterSource>(new ExternalAdapterSource(std::move(options), std::move(onChange)));
    source->startSweeping();
    return source;
}

ExternalAdapterSource::ExternalAdapterSource(Options options, std::function<void(const Output&)> onChange)
    : options_(std::move(options)),
      onChange_(std::move(onChange)),
      queue_(std::make_shared<SerialQueue>(options_.labelPrefix + ".app.sessions.adapters")) {
    if (!options_.now) options_.now = [] { return Date::now(); };
    if (!options_.isOwnLiveProcess) options_.isOwnLiveProcess = [](int32_t pid) { return isOwnLiveProcess(pid); };
}

ExternalAdapterSource::~ExternalAdapterSource() {
    if (sweepTimer_) sweepTimer_->cancel();
    queue_->stop();
}

void ExternalAdapterSource::startSweeping() {
    sweepTimer_ = queue_->repeating(options_.sweepInterval, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->sweep();
    });
}

std::optional<std::string> ExternalAdapterSource::token() const {
    std::lock_guard guard(lock_);
    return token_;
}

void ExternalAdapterSource::setToken(const std::optional<std::string>& token) {
    std::optional<std::string> next = token && !token->empty() ? token : std::nullopt;
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        changed = next != token_;
        token_ = next;
    }
    if (!next) queue_->sync([this] { reset(); });
    else if (changed) queue_->sync([this] { endAllRegistrations(); });
}

void ExternalAdapterSource::stop() {
    queue_->sync([this] { reset(); });
}

void ExternalAdapterSource::setOnChange(std::function<void(const Output&)> onChange) {
    queue_->sync([&] { onChange_ = std::move(onChange); });
}

void ExternalAdapterSource::sync() {
    queue_->sync([] {});
}

ExternalAdapterSource::Output ExternalAdapterSource::output() {
    return queue_->sync([this] { return lastOutput_; });
}

void ExternalAdapterSource::setAccess(const std::unordered_set<AgentKind>& allowed,
                                      const std::unordered_set<AgentKind>& denied,
                                      const std::unordered_map<AgentKind, std::string>& fingerprints) {
    std::set<std::string> nextAllowed, nextDenied;
    for (const auto& kind : allowed) nextAllowed.insert(kind.rawValue);
    for (const auto& kind : denied) nextDenied.insert(kind.rawValue);
    std::map<std::string, std::string> prints;
    for (const auto& [kind, print] : fingerprints) prints[kind.rawValue] = print;
    queue_->async([weak = weak_from_this(), nextAllowed, nextDenied, prints] {
        auto self = weak.lock();
        if (!self) return;
        for (const auto& id : self->allowed_)
            if (!nextAllowed.contains(id)) self->approved_.erase(id);
        for (const auto& id : nextAllowed) {
            if (auto print = prints.find(id); print != prints.end()) self->approved_[id] = print->second;
            else if (self->allowed_.contains(id)) continue;
            else if (auto record = self->adapters_.find(id); record != self->adapters_.end())
                self->approved_[id] = record->second.fingerprint;
            else self->approved_.erase(id);
        }
        self->allowed_ = nextAllowed;
        self->denied_ = nextDenied;
        self->reconcileRequests();
        self->publish();
    });
}

void ExternalAdapterSource::setHues(const std::unordered_map<AgentKind, double>& hues) {
    std::map<std::string, double> next;
    for (const auto& [kind, hue] : hues) next[kind.rawValue] = hue;
    queue_->async([weak = weak_from_this(), next] {
        if (auto self = weak.lock()) self->hues_ = next;
    });
}

void ExternalAdapterSource::setApproveAgents(const std::unordered_set<AgentKind>& agents) {
    std::set<std::string> next;
    for (const auto& kind : agents) next.insert(kind.rawValue);
    queue_->async([weak = weak_from_this(), next] {
        auto self = weak.lock();
        if (!self) return;
        for (auto& [key, stored] : self->sessions_)
            if (stored.request && self->approveAgents_.contains(key.agent.rawValue) && !next.contains(key.agent.rawValue))
                stored.request->decided = true;
        self->approveAgents_ = next;
        self->reconcileRequests();
        self->publish();
    });
}

void ExternalAdapterSource::settleFinishedSession(std::string uid) {
    queue_->async([weak = weak_from_this(), uid = std::move(uid)] {
        auto self = weak.lock();
        if (!self) return;
        for (auto& [key, stored] : self->sessions_) {
            if (keyText(key) != uid || stored.session.activity != SessionActivity::done) continue;
            stored.session.activity = SessionActivity::idle;
            stored.session.activitySince = self->options_.now();
        }
        self->publish();
    });
}

// Transport side.

std::optional<HTTPResponse> ExternalAdapterSource::guardRequest(const std::map<std::string, std::string>& headers,
                                                                bool chunked, size_t declaredLength, bool isUnixSocket) {
    return AdapterRequestGuards::guardHead(headers, chunked, declaredLength, isUnixSocket, isUnixSocket ? token() : std::nullopt);
}

bool ExternalAdapterSource::submit(HTTPRequest request, std::function<void(HTTPResponse)> reply) {
    {
        std::lock_guard guard(lock_);
        if (backlog_ >= maxBacklog) return false;
        ++backlog_;
    }
    bool queued = queue_->async([weak = weak_from_this(), request = std::move(request), reply] {
        if (auto self = weak.lock()) self->process(request, reply);
    });
    if (!queued) {
        std::lock_guard guard(lock_);
        --backlog_;
    }
    return queued;
}

HTTPResponse ExternalAdapterSource::busyResponse() const {
    return adapterErrorResponse(503, "limit_exceeded", "too many adapter requests waiting", std::nullopt, 1);
}

HTTPResponse ExternalAdapterSource::methodNotAllowedResponse() {
    return adapterErrorResponse(405, "bad_request", "method not allowed on this path");
}

HTTPResponse ExternalAdapterSource::noRouteResponse() { return adapterErrorResponse(404, "not_found", "no such route"); }

void ExternalAdapterSource::process(const HTTPRequest& request, const std::function<void(HTTPResponse)>& reply) {
    VAZADAR_DCHECK_ON(queue_);
    if (options_.beforeHandle) options_.beforeHandle();
    auto response = route(request);
    {
        std::lock_guard guard(lock_);
        --backlog_;
    }
    if (parkPoll(request, response, reply)) return;
    reply(std::move(response));
}

HTTPResponse ExternalAdapterSource::route(const HTTPRequest& request) {
    VAZADAR_DCHECK_ON(queue_);
    auto apiToken = token();
    if (!apiToken) return AdapterRequestGuards::apiDisabledResponse();
    if (auto refusal = AdapterRequestGuards::checkHeaders(request.headers, *apiToken)) return *refusal;
    if (request.body.size() > AdapterRequestGuards::maxBodyBytes) return AdapterRequestGuards::payloadTooLargeResponse();
    static constexpr std::string_view base = "/a/v1/";
    if (!request.path.starts_with(base)) return noRouteResponse();
    try {
        Date now = options_.now();
        expireIdleAdapters(now);
        if (auto taken = global_.take(now); !taken.admitted)
            return adapterErrorResponse(429, "rate_limited", "too many requests", std::nullopt, static_cast<int>(taken.retryAfter));
        auto segments = splitSegments(std::string_view(request.path).substr(base.size()));
        if (segments.size() == 1 && segments[0] == "info")
            return request.method == "GET" ? infoResponse(request, *apiToken) : methodNotAllowedResponse();
        if (segments[0] == "adapters" && segments.size() >= 2 && segments.size() <= 4)
            return routeAdapter(request, segments, now);
        return noRouteResponse();
    } catch (const AdapterFailure& failure) {
        return failure.response;
    } catch (...) {
        return adapterErrorResponse(500, "internal", "internal error");
    }
}

HTTPResponse ExternalAdapterSource::routeAdapter(const HTTPRequest& request, const std::vector<std::string>& segments,
                                                 Date now) {
    VAZADAR_DCHECK_ON(queue_);
    auto id = AdapterRequestGuards::validatedAdapterID(segments[1]);
    auto record = adapters_.find(id.rawValue);
    if (record != adapters_.end()) {
        if (record->second.registered && record->second.channel) {
            auto sent = request.headers.find("x-vazadar-adapter-token");
            if (sent == request.headers.end() || !constantTimeEqual(sent->second, record->second.channel->token))
                throw adapterFailure(403, "adapter_token_required", "the owning adapter token is required");
        }
        record->second.lastSeenAt = now;
        if (auto taken = record->second.bucket.take(now); !taken.admitted)
            throw adapterFailure(429, "rate_limited", "too many requests for " + id.rawValue, std::nullopt,
                                 static_cast<int>(taken.retryAfter));
    }
    const auto& method = request.method;
    if (segments.size() == 2) {
        if (method == "PUT") return registerAdapter(id, AdapterRequestGuards::jsonObjectBody(request.body, false), now);
        if (method == "DELETE") return unregisterAdapter(id);
        return methodNotAllowedResponse();
    }
    const auto& what = segments[2];
    if (segments.size() == 3 && what == "sessions") {
        if (method == "PUT") return replaceSessions(id, AdapterRequestGuards::jsonObjectBody(request.body, false), now);
        return methodNotAllowedResponse();
    }
    if (segments.size() == 3 && what == "heartbeat") {
        if (method == "POST") return heartbeat(id, now);
        return methodNotAllowedResponse();
    }
    if (segments.size() == 3 && what == "events") {
        if (method == "POST") return pollEvents(id, AdapterRequestGuards::jsonObjectBody(request.body, false));
        return methodNotAllowedResponse();
    }
    if (segments.size() == 4 && what == "sessions") {
        if (method == "POST") return upsertSession(id, segments[3], AdapterRequestGuards::jsonObjectBody(request.body, true), now);
        if (method == "DELETE") return removeSession(id, segments[3], request.query);
        return methodNotAllowedResponse();
    }
    return noRouteResponse();
}

HTTPResponse ExternalAdapterSource::infoResponse(const HTTPRequest& request, const std::string& token) const {
    JSONValue::Array activities;
    for (auto activity : allCases<SessionActivity>)
        if (activity != SessionActivity::empty) activities.emplace_back(toString(activity));
    JSONValue::Object limits{{"maxBodyBytes", 65536},
                             {"maxSessionsPerAdapter", static_cast<int64_t>(maxSessionsPerAdapter)},
                             {"maxAdapters", maxRegistered},
                             {"requestsPerSecond", 20},
                             {"burst", 60},
                             {"maxEvents", static_cast<int64_t>(AdapterEventChannel::maxEvents)},
                             {"maxRequestIDs", static_cast<int64_t>(AdapterEventChannel::maxRequestIDs)},
                             {"maxLongPolls", static_cast<int64_t>(maxPolls)}};
    JSONValue::Object info{{"server", "vazadar"},
                           {"api", 1},
                           {"apiMinor", 2},
                           {"version", AgentDescriptor::applicationVersion()},
                           {"activities", std::move(activities)},
                           {"limits", std::move(limits)}};
    if (auto nonce = request.headers.find("x-vazadar-nonce"); nonce != request.headers.end()) {
        const auto& text = nonce->second;
        bool hex = text.size() >= 16 && text.size() <= 64 && std::ranges::all_of(text, [](unsigned char c) { return std::isxdigit(c); });
        if (!hex) throw adapterFailure(400, "bad_request", "X-Vazadar-Nonce must be 16 to 64 hex characters", "X-Vazadar-Nonce");
        info.emplace("proof", hmacSHA256Hex(token, text));
    }
    return adapterJSONResponse(200, info);
}

AdapterRecord& ExternalAdapterSource::requireRegistered(const AgentKind& id) {
    auto record = adapters_.find(id.rawValue);
    if (record == adapters_.end() || !record->second.registered)
        throw adapterFailure(404, "adapter_not_registered", "register with PUT /adapters/" + id.rawValue + " first");
    return record->second;
}

HTTPResponse ExternalAdapterSource::unregisterAdapter(const AgentKind& id) {
    requireRegistered(id);
    endRegistration(id);
    publish();
    return HTTPResponse{204, "", std::nullopt};
}

HTTPResponse ExternalAdapterSource::registerAdapter(const AgentKind& id, const JSONValue::Object& body, Date now) {
    VAZADAR_DCHECK_ON(queue_);
    auto registration = AdapterRegistration::decode(body, id);
    auto existing = adapters_.find(id.rawValue);
    bool wasRegistered = existing != adapters_.end() && existing->second.registered;
    if (!wasRegistered) {
        auto registered = std::ranges::count_if(adapters_, [](const auto& entry) { return entry.second.registered; });
        if (registered >= maxRegistered)
            throw adapterFailure(422, "limit_exceeded", "at most 8 adapters can be registered");
    }
    auto answerPalette = registration.descriptor.palette;
    if (auto hue = hues_.find(id.rawValue); hue != hues_.end()) {
        answerPalette.baseHue = hue->second;
        answerPalette.states.reset();
    }
    for (auto& note : OrbPalette::derive(answerPalette).notes) registration.warnings.push_back(std::move(note));

    AdapterRecord record;
    if (existing != adapters_.end()) {
        record.bucket = existing->second.bucket;
    } else {
        record.bucket.take(now);
    }
    const auto events = AgentCapabilities::tap.unionWith(AgentCapabilities::approvals).unionWith(AgentCapabilities::questions);
    if (existing != adapters_.end() && existing->second.channel) {
        record.channel = existing->second.channel;
    } else if (!registration.descriptor.capabilities.intersection(events).isEmpty()) {
        record.channel = AdapterEventChannel::make();
        if (!record.channel) throw adapterFailure(500, "internal", "internal error");
    }
    auto fingerprint = AdapterAllowFingerprint::digest(registration.descriptor, registration.urlSchemes, registration.icon);
    if (allowed_.contains(id.rawValue) && !approved_.contains(id.rawValue)) approved_[id.rawValue] = fingerprint;
    if (existing != adapters_.end() && existing->second.fingerprint != fingerprint) {
        if (record.channel) record.channel->events.clear();
        for (auto& [key, stored] : sessions_)
            if (key.agent == id) stored.request.reset();
        answerPoll(id, adapterErrorResponse(409, "registration_changed", "registration changed; reconcile pending UI requests"));
    }
    record.descriptor = std::move(registration.descriptor);
    record.urlSchemes = std::move(registration.urlSchemes);
    record.warnings = std::move(registration.warnings);
    record.icon = std::move(registration.icon);
    record.registered = true;
    record.lastSeenAt = now;
    record.fingerprint = fingerprint;
    adapters_[id.rawValue] = record;
    trimAdapters();
    publish();

    JSONValue::Object answer{{"adapter", JSONValue::Object{{"id", id.rawValue},
                                                           {"palette", paletteJSON(answerPalette)},
                                                           {"resolvedBaseHue", answerPalette.resolvedBaseHue()}}},
                             {"enabled", isEnabled(id)},
                             {"keypadDecisions", true}};
    if (record.channel) answer.emplace("adapterToken", record.channel->token);
    if (!isEnabled(id)) answer.emplace("reason", denied_.contains(id.rawValue) ? "disabled_by_user" : "awaiting_user");
    if (!record.warnings.empty()) {
        JSONValue::Array warnings;
        for (const auto& warning : record.warnings) warnings.emplace_back(warning);
        answer.emplace("warnings", std::move(warnings));
    }
    return adapterJSONResponse(wasRegistered ? 200 : 201, answer);
}

HTTPResponse ExternalAdapterSource::replaceSessions(const AgentKind& id, const JSONValue::Object& body, Date now) {
    VAZADAR_DCHECK_ON(queue_);
    auto& record = requireRegistered(id);
    std::vector<std::string> warnings;
    std::vector<std::string> keys;
    for (const auto& [key, _] : body) keys.push_back(key);
    std::ranges::sort(keys);
    for (const auto& key : keys)
        if (key != "sessions") warnings.push_back("unknown field '" + key + "' ignored");
    auto list = body.find("sessions");
    const auto* elements = list == body.end() ? nullptr : list->second.arrayValue();
    if (!elements) throw invalidField("sessions", ": an array is required");
    if (elements->size() > maxSessionsPerAdapter)
        throw adapterFailure(422, "limit_exceeded", "at most 32 sessions per adapter", "sessions");

    std::map<SessionKey, AdapterStoredSession> result;
    std::vector<SessionKey> order;
    auto channel = record.channel;
    for (size_t i = 0; i < elements->size(); ++i) {
        const std::string at = "sessions[" + std::to_string(i) + "]";
        const auto* object = (*elements)[i].objectValue();
        if (!object) throw invalidField(at, ": an object is required");
        auto element = *object;
        auto idMember = element.find("id");
        auto idText = idMember == element.end() ? std::nullopt : idMember->second.stringValue();
        if (!idText) throw invalidField(at + ".id", ": required");
        auto sessionID = AdapterFieldRules::identifier(*idText, at + ".id");
        element.erase("id");
        const std::string prefix = at + ".";
        auto update = AdapterSessionUpdate::parse(element, prefix, warnings, record.urlSchemes, options_.isOwnLiveProcess);
        SessionKey key{id, update.host.value_or("local"), sessionID};
        if (result.contains(key)) throw invalidField(at + ".id", ": listed twice");
        auto stored = AdapterSessionUpdate::newStored(key, update, prefix, now);
        update.apply(stored, now);
        auto old = sessions_.find(key);
        if (old != sessions_.end() && old->second.session.activity == stored.session.activity)
            stored.session.activitySince = old->second.session.activitySince;
        stored.request = old != sessions_.end() ? old->second.request : std::nullopt;
        // A session pushed without a request loses the one it had.
        auto request = update.request;
        if (request.kind == AdapterRequestParsing::Parsed::Kind::unchanged) request.kind = AdapterRequestParsing::Parsed::Kind::cleared;
        AdapterRequestParsing::admit(request, stored, channel, record.descriptor.capabilities, now);
        result.emplace(key, std::move(stored));
        order.push_back(key);
    }
    record.channel = std::move(channel);
    std::erase_if(sessions_, [&](const auto& entry) { return entry.first.agent == id; });
    sessions_.merge(result);
    pruneEvents(id);
    publish();

    bool visible = isEnabled(id);
    JSONValue::Array listed;
    for (const auto& key : order) listed.emplace_back(JSONValue::Object{{"uid", keyText(key)}, {"visible", visible}});
    JSONValue::Object answer{{"sessions", std::move(listed)}};
    if (!warnings.empty()) answer.emplace("warnings", JSONValue::Array(warnings.begin(), warnings.end()));
    return adapterJSONResponse(200, answer);
}

HTTPResponse ExternalAdapterSource::upsertSession(const AgentKind& id, const std::string& sessionID,
                                                  const JSONValue::Object& body, Date now) {
    VAZADAR_DCHECK_ON(queue_);
    auto& record = requireRegistered(id);
    auto checkedID = AdapterFieldRules::identifier(sessionID, "sessionId");
    std::vector<std::string> warnings;
    auto update = AdapterSessionUpdate::parse(body, "", warnings, record.urlSchemes, options_.isOwnLiveProcess);
    SessionKey key{id, update.host.value_or("local"), checkedID};
    AdapterStoredSession stored;
    if (auto old = sessions_.find(key); old != sessions_.end()) {
        stored = old->second;
    } else {
        auto count = std::ranges::count_if(sessions_, [&](const auto& entry) { return entry.first.agent == id; });
        if (static_cast<size_t>(count) >= maxSessionsPerAdapter)
            throw adapterFailure(422, "limit_exceeded", "at most 32 sessions per adapter");
        stored = AdapterSessionUpdate::newStored(key, update, "", now);
    }
    update.apply(stored, now);
    auto channel = record.channel;
    AdapterRequestParsing::admit(update.request, stored, channel, record.descriptor.capabilities, now);
    record.channel = std::move(channel);
    sessions_[key] = std::move(stored);
    pruneEvents(id);
    publish();
    JSONValue::Object answer{{"session", JSONValue::Object{{"uid", keyText(key)}, {"visible", isEnabled(id)}}}};
    if (!warnings.empty()) answer.emplace("warnings", JSONValue::Array(warnings.begin(), warnings.end()));
    return adapterJSONResponse(200, answer);
}

HTTPResponse ExternalAdapterSource::removeSession(const AgentKind& id, const std::string& sessionID,
                                                  const std::optional<std::string>& query) {
    VAZADAR_DCHECK_ON(queue_);
    requireRegistered(id);
    auto checkedID = AdapterFieldRules::identifier(sessionID, "sessionId");
    std::string host = "local";
    if (query) {
        size_t start = 0;
        while (start <= query->size()) {
            auto amp = query->find('&', start);
            auto piece = query->substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            if (piece.starts_with("host=")) {
                JSONValue value(piece.substr(5));
                host = AdapterFieldRules::shortIdentifier(&value, "host");
            }
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
    }
    if (sessions_.erase(SessionKey{id, host, checkedID}) == 0) throw adapterFailure(404, "not_found", "no such session");
    pruneEvents(id);
    publish();
    return HTTPResponse{204, "", std::nullopt};
}

HTTPResponse ExternalAdapterSource::heartbeat(const AgentKind& id, Date now) {
    VAZADAR_DCHECK_ON(queue_);
    requireRegistered(id);
    for (auto& [key, stored] : sessions_)
        if (key.agent == id) stored.renewedAt = now;
    publish();
    return HTTPResponse{204, "", std::nullopt};
}

// Events.

namespace {

constexpr int64_t maxCursor = 9007199254740991;

}  // namespace

HTTPResponse ExternalAdapterSource::pollEvents(const AgentKind& id, const JSONValue::Object& body) {
    VAZADAR_DCHECK_ON(queue_);
    auto& record = requireRegistered(id);
    const auto events = AgentCapabilities::tap.unionWith(AgentCapabilities::approvals).unionWith(AgentCapabilities::questions);
    if (!record.channel || record.descriptor.capabilities.intersection(events).isEmpty())
        throw adapterFailure(409, "events_not_supported", "declare event capabilities first");
    if (polls_.contains(id.rawValue)) throw adapterFailure(409, "poll_pending", "only one outstanding event poll per adapter");
    auto read = [&](const char* key, int64_t max) {
        auto it = body.find(key);
        return AdapterFieldRules::integer(it == body.end() ? nullptr : &it->second, key, 0, max);
    };
    auto after = read("after", maxCursor).value_or(0);
    auto& channel = *record.channel;
    auto ack = read("ack", maxCursor).value_or(channel.acknowledged);
    read("waitSeconds", 2);
    if (!(channel.acknowledged <= ack && ack <= after && after <= channel.delivered))
        throw adapterFailure(409, "invalid_cursor", "cursor must follow acknowledged/delivered sequences");
    channel.acknowledged = ack;
    std::erase_if(channel.events, [&](const AdapterEvent& event) { return event.sequence <= ack; });
    pruneEvents(id);
    return deliverEvents(id, after);
}

HTTPResponse ExternalAdapterSource::deliverEvents(const AgentKind& id, int64_t after) {
    VAZADAR_DCHECK_ON(queue_);
    pruneEvents(id);
    auto record = adapters_.find(id.rawValue);
    if (record == adapters_.end() || !record->second.channel)
        return adapterErrorResponse(404, "adapter_not_registered", "registration ended");
    auto& channel = *record->second.channel;
    JSONValue::Array taken;
    for (const auto& event : channel.events) {
        if (event.sequence <= after) continue;
        taken.push_back(event.jsonObject());
        channel.delivered = std::max(channel.delivered, event.sequence);
    }
    return adapterJSONResponse(200, JSONValue::Object{{"acknowledged", channel.acknowledged},
                                                      {"events", std::move(taken)},
                                                      {"lastSequence", channel.sequence}});
}

bool ExternalAdapterSource::parkPoll(const HTTPRequest& request, const HTTPResponse& response,
                                     const std::function<void(HTTPResponse)>& reply) {
    VAZADAR_DCHECK_ON(queue_);
    if (request.method != "POST" || !request.path.ends_with("/events") || response.status != 200) return false;
    auto body = JSONValue::decode(request.body);
    const auto* object = body ? body->objectValue() : nullptr;
    if (!object) return false;
    auto wait = object->find("waitSeconds");
    auto seconds = wait == object->end() ? std::nullopt : wait->second.numberValue();
    if (!seconds || *seconds < 1 || *seconds > 2 || std::trunc(*seconds) != *seconds) return false;
    auto segments = splitSegments(request.path);
    if (segments.size() < 2) return false;
    AgentKind id;
    try {
        id = AdapterRequestGuards::validatedAdapterID(segments[segments.size() - 2]);
    } catch (const AdapterFailure&) {
        return false;
    }
    auto answer = JSONValue::decode(response.body);
    const auto* events = answer && answer->member("events") ? answer->member("events")->arrayValue() : nullptr;
    if (!events || !events->empty()) return false;
    if (polls_.size() >= maxPolls) {
        reply(adapterErrorResponse(503, "poll_limit", "too many waiting event polls", std::nullopt, 1));
        return true;
    }
    auto after = object->find("after");
    auto cursor = after == object->end() ? std::nullopt : after->second.numberValue();
    int64_t from = cursor && *cursor >= 0 && *cursor <= static_cast<double>(maxCursor) && std::trunc(*cursor) == *cursor
                       ? static_cast<int64_t>(*cursor)
                       : 0;
    auto pollID = randomUUIDText();
    polls_[id.rawValue] = AdapterPoll{pollID, from, reply};
    auto end = [weak = weak_from_this(), id, pollID] {
        auto self = weak.lock();
        if (!self) return;
        auto poll = self->polls_.find(id.rawValue);
        if (poll != self->polls_.end() && poll->second.id == pollID) self->completePoll(id);
    };
    if (options_.schedulePollEnd) options_.schedulePollEnd(*seconds, std::move(end));
    else queue_->asyncAfter(*seconds, std::move(end));
    return true;
}

void ExternalAdapterSource::completePoll(const AgentKind& id) {
    VAZADAR_DCHECK_ON(queue_);
    auto poll = polls_.find(id.rawValue);
    if (poll == polls_.end()) return;
    auto held = std::move(poll->second);
    polls_.erase(poll);
    held.reply(deliverEvents(id, held.after));
}

bool ExternalAdapterSource::queueEvent(const AgentKind& id, AdapterEvent event) {
    VAZADAR_DCHECK_ON(queue_);
    pruneEvents(id);
    auto record = adapters_.find(id.rawValue);
    if (record == adapters_.end() || !record->second.channel) return false;
    auto& channel = *record->second.channel;
    if (channel.events.size() >= AdapterEventChannel::maxEvents) return false;
    event.sequence = ++channel.sequence;
    channel.events.push_back(std::move(event));
    completePoll(id);
    return true;
}

bool ExternalAdapterSource::isLive(const AdapterStoredSession& stored, Date now) const {
    auto record = adapters_.find(stored.session.adapter.rawValue);
    return record != adapters_.end() && record->second.registered && stored.session.activity != SessionActivity::offline &&
           now.timeIntervalSince(stored.renewedAt) <= stored.ttl &&
           now.timeIntervalSince(record->second.lastSeenAt) <= adapterSilence;
}

bool ExternalAdapterSource::isStale(const AgentKind& id, const AdapterEvent& event, Date now) const {
    // A decision or answer stays until its request's deadline: the user was told it was
    // delivered, so neither a cleared request nor a quiet adapter may drop it before then.
    if (event.type != "tap") return !event.expiresAt || now > *event.expiresAt;
    if (!isEnabled(id)) return true;
    auto stored = sessions_.find(SessionKey{id, event.host, event.sessionID});
    return stored == sessions_.end() || !isLive(stored->second, now);
}

void ExternalAdapterSource::pruneEvents(const AgentKind& id) {
    VAZADAR_DCHECK_ON(queue_);
    auto record = adapters_.find(id.rawValue);
    if (record == adapters_.end() || !record->second.channel) return;
    Date now = options_.now();
    std::erase_if(record->second.channel->events, [&](const AdapterEvent& event) {
        if (!isStale(id, event, now)) return false;
        if (event.type != "tap") ++droppedDecisionEvents_;
        return true;
    });
}

AdapterStoredSession* ExternalAdapterSource::storedWithCorrelation(const std::string& requestID, SessionKey& key) {
    for (auto& [k, stored] : sessions_)
        if (stored.request && stored.request->correlationID == requestID) {
            key = k;
            return &stored;
        }
    return nullptr;
}

ApprovalDecisionOutcome ExternalAdapterSource::decideHeld(const std::string& requestID, bool allow) {
    return queue_->sync([&] {
        Date now = options_.now();
        SessionKey key;
        auto* stored = storedWithCorrelation(requestID, key);
        if (!stored) return ApprovalDecisionOutcome::unknownRequest;
        auto& request = *stored->request;
        if (request.decided || !request.isApproval() || stored->session.activity != SessionActivity::waitingPermission)
            return ApprovalDecisionOutcome::unknownRequest;
        if (!isEnabled(key.agent) || !approveAgents_.contains(key.agent.rawValue)) return ApprovalDecisionOutcome::disabled;
        if (now > request.deadline()) return ApprovalDecisionOutcome::expired;
        if (!isLive(*stored, now)) return ApprovalDecisionOutcome::unknownRequest;
        AdapterEvent event{.type = "approval", .sessionID = key.id, .host = key.host, .requestID = request.id,
                           .decision = allow ? "allow" : "deny", .expiresAt = request.deadline()};
        if (!queueEvent(key.agent, std::move(event))) return ApprovalDecisionOutcome::unknownRequest;
        if (auto* again = storedWithCorrelation(requestID, key)) again->request->decided = true;
        publish();
        return ApprovalDecisionOutcome::delivered;
    });
}

QuestionAnswerOutcome ExternalAdapterSource::answerHeld(const std::string& requestID, const std::string& digest,
                                                        const Answers& picks) {
    return queue_->sync([&] {
        Date now = options_.now();
        SessionKey key;
        auto* stored = storedWithCorrelation(requestID, key);
        if (!stored) return QuestionAnswerOutcome::unknownRequest;
        auto& request = *stored->request;
        if (request.decided || request.isApproval() || stored->session.activity != SessionActivity::waitingQuestion)
            return QuestionAnswerOutcome::unknownRequest;
        if (!isEnabled(key.agent) || !approveAgents_.contains(key.agent.rawValue)) return QuestionAnswerOutcome::disabled;
        if (now > request.deadline()) return QuestionAnswerOutcome::expired;
        if (!isLive(*stored, now)) return QuestionAnswerOutcome::unknownRequest;
        if (digest != AdapterRequestParsing::questionDigest(request)) return QuestionAnswerOutcome::stale;
        const auto& questions = std::get<AdapterRequest::Question>(request.content).questions;
        if (picks.size() != questions.size()) return QuestionAnswerOutcome::invalid;
        auto sorted = picks;
        for (size_t i = 0; i < questions.size(); ++i) {
            auto& list = sorted[i];
            std::ranges::sort(list);
            bool fits = !list.empty() && (questions[i].multiSelect || list.size() == 1) &&
                        std::ranges::adjacent_find(list) == list.end() && list.front() >= 0 &&
                        list.back() < static_cast<int>(questions[i].options.size());
            if (!fits) return QuestionAnswerOutcome::invalid;
        }
        AdapterEvent event{.type = "question", .sessionID = key.id, .host = key.host, .requestID = request.id,
                           .picks = sorted, .expiresAt = request.deadline()};
        if (!queueEvent(key.agent, std::move(event))) return QuestionAnswerOutcome::unknownRequest;
        if (auto* again = storedWithCorrelation(requestID, key)) again->request->decided = true;
        publish();
        return QuestionAnswerOutcome::delivered;
    });
}

bool ExternalAdapterSource::tap(const std::string& uid) {
    return queue_->sync([&] {
        Date now = options_.now();
        for (auto& [key, stored] : sessions_) {
            if (keyText(key) != uid) continue;
            auto record = adapters_.find(key.agent.rawValue);
            if (!isEnabled(key.agent) || !isLive(stored, now) || record == adapters_.end()) return true;
            auto capabilities = record->second.descriptor.capabilities;
            if (!capabilities.contains(AgentCapabilities::tap)) return true;
            if (record->second.channel && record->second.channel->taps.take(now).admitted)
                queueEvent(key.agent, AdapterEvent{.type = "tap", .sessionID = key.id, .host = key.host});
            return !capabilities.contains(AgentCapabilities::tapEventOnly);
        }
        return true;
    });
}

int64_t ExternalAdapterSource::droppedDecisionEvents() {
    return queue_->sync([this] { return droppedDecisionEvents_; });
}

// Upkeep.

void ExternalAdapterSource::answerPoll(const AgentKind& id, HTTPResponse response) {
    auto poll = polls_.find(id.rawValue);
    if (poll == polls_.end()) return;
    auto reply = std::move(poll->second.reply);
    polls_.erase(poll);
    reply(std::move(response));
}

void ExternalAdapterSource::endRegistration(const AgentKind& id) {
    VAZADAR_DCHECK_ON(queue_);
    answerPoll(id, adapterErrorResponse(404, "adapter_not_registered", "registration ended"));
    if (auto record = adapters_.find(id.rawValue); record != adapters_.end()) {
        record->second.channel.reset();
        record->second.registered = false;
    }
    std::erase_if(sessions_, [&](const auto& entry) { return entry.first.agent == id; });
}

void ExternalAdapterSource::endAllRegistrations() {
    VAZADAR_DCHECK_ON(queue_);
    std::vector<std::string> ids;
    for (const auto& [id, _] : adapters_) ids.push_back(id);
    for (const auto& id : ids) endRegistration(AgentKind(id));
    publish();
}

void ExternalAdapterSource::reset() {
    VAZADAR_DCHECK_ON(queue_);
    std::vector<std::string> ids;
    for (const auto& [id, _] : adapters_) ids.push_back(id);
    for (const auto& [id, _] : polls_) ids.push_back(id);
    for (const auto& id : ids) endRegistration(AgentKind(id));
    adapters_.clear();
    sessions_.clear();
    global_ = TokenBucket(100, 100);
    publish();
}

void ExternalAdapterSource::expireIdleAdapters(Date now) {
    VAZADAR_DCHECK_ON(queue_);
    std::vector<std::string> idle;
    for (const auto& [id, record] : adapters_)
        if (record.registered && now.timeIntervalSince(record.lastSeenAt) >= idleRegistration) idle.push_back(id);
    for (const auto& id : idle) endRegistration(AgentKind(id));
    if (!idle.empty()) publish();
}

void ExternalAdapterSource::sweep() {
    VAZADAR_DCHECK_ON(queue_);
    Date now = options_.now();
    expireIdleAdapters(now);
    for (const auto& [id, _] : adapters_) pruneEvents(AgentKind(id));
    std::erase_if(sessions_, [&](const auto& entry) {
        return now.timeIntervalSince(entry.second.renewedAt) > entry.second.ttl + sessionGrace;
    });
    publish();
}

void ExternalAdapterSource::trimAdapters() {
    while (adapters_.size() > maxAdapterRecords) {
        auto oldest = adapters_.end();
        for (auto it = adapters_.begin(); it != adapters_.end(); ++it)
            if (!it->second.registered && (oldest == adapters_.end() || it->second.lastSeenAt < oldest->second.lastSeenAt))
                oldest = it;
        if (oldest == adapters_.end()) return;
        adapters_.erase(oldest);
    }
}

void ExternalAdapterSource::reconcileRequests() {
    for (auto& [key, stored] : sessions_)
        if (stored.request && !isEnabled(key.agent)) stored.request->decided = true;
    for (const auto& [id, _] : adapters_) pruneEvents(AgentKind(id));
}

bool ExternalAdapterSource::isAllowed(const AgentKind& id) const {
    auto record = adapters_.find(id.rawValue);
    auto print = approved_.find(id.rawValue);
    return allowed_.contains(id.rawValue) && record != adapters_.end() && print != approved_.end() &&
           print->second == record->second.fingerprint;
}

bool ExternalAdapterSource::isEnabled(const AgentKind& id) const {
    auto record = adapters_.find(id.rawValue);
    return record != adapters_.end() && record->second.registered && isAllowed(id) && !denied_.contains(id.rawValue);
}

ExternalAdapterInfo ExternalAdapterSource::adapterInfo(const AgentKind& id, const AdapterRecord& record) const {
    ExternalAdapterInfo info;
    info.descriptor = record.descriptor;
    info.access = denied_.contains(id.rawValue) ? ExternalAdapterAccess::denied
                  : isAllowed(id)               ? ExternalAdapterAccess::allowed
                                                : ExternalAdapterAccess::awaitingUser;
    info.isRegistered = record.registered;
    info.lastSeenAt = static_cast<int64_t>(std::floor(record.lastSeenAt.timeIntervalSince1970()));
    info.urlSchemes = record.urlSchemes;
    info.warnings = record.warnings;
    info.sessionCount = std::ranges::count_if(sessions_, [&](const auto& entry) { return entry.first.agent == id; });
    info.icon = record.icon;
    return info;
}

AdapterSessionRow ExternalAdapterSource::publishedSession(const AdapterStoredSession& stored, Date now) const {
    auto session = stored.session;
    Date expiry = stored.renewedAt.addingTimeInterval(stored.ttl);
    if (auto record = adapters_.find(session.adapter.rawValue); record != adapters_.end())
        expiry = std::min(expiry, record->second.lastSeenAt.addingTimeInterval(adapterSilence),
                          [](Date a, Date b) { return a < b; });
    if (now > expiry && session.activity != SessionActivity::offline) {
        session.activity = SessionActivity::offline;
        session.activitySince = expiry;
    }
    session.visible = isEnabled(session.adapter);
    const auto& request = stored.request;
    if (!request || request->decided || !session.visible || session.activity == SessionActivity::offline || now > request->deadline())
        return session;
    bool answeredHere = approveAgents_.contains(session.adapter.rawValue);
    if (const auto* question = std::get_if<AdapterRequest::Question>(&request->content)) {
        if (session.activity != SessionActivity::waitingQuestion) return session;
        PendingQuestionInfo info;
        if (answeredHere) {
            info.requestID = request->correlationID;
            info.digest = AdapterRequestParsing::questionDigest(*request);
        }
        info.questions = question->questions;
        info.requestedAt = request->requestedAt;
        info.maxAgeSeconds = AdapterRequest::questionLifetime;
        session.pendingQuestion = std::move(info);
    } else if (session.activity == SessionActivity::waitingPermission && answeredHere) {
        const auto& approval = std::get<AdapterRequest::Approval>(request->content);
        PendingApprovalInfo info;
        info.requestID = request->correlationID;
        info.toolName = approval.tool;
        info.commandSummary = approval.summary;
        info.requestedAt = request->requestedAt;
        info.maxAgeSeconds = AdapterRequest::approvalLifetime;
        session.pendingApproval = std::move(info);
    }
    return session;
}

void ExternalAdapterSource::publish() {
    VAZADAR_DCHECK_ON(queue_);
    Date now = options_.now();
    Output next;
    std::vector<std::pair<std::string, AdapterSessionRow>> sessions;
    for (const auto& [key, stored] : sessions_) sessions.emplace_back(keyText(key), publishedSession(stored, now));
    std::ranges::sort(sessions, {}, &std::pair<std::string, AdapterSessionRow>::first);
    for (auto& [_, session] : sessions) next.sessions.push_back(std::move(session));
    for (const auto& [id, record] : adapters_) next.adapters.push_back(adapterInfo(AgentKind(id), record));
    std::ranges::stable_sort(next.adapters, [](const auto& a, const auto& b) { return a.isRegistered && !b.isRegistered; });
    if (next == lastOutput_) return;
    lastOutput_ = next;
    if (onChange_) onChange_(lastOutput_);
}

}  // namespace vazadar
