#include "VazadarTelemetry/Aggregates/DayAggregate.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <set>
#include <vector>

#include "VazadarContracts/Device/DeviceIdentity.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/Aggregates/AnonymousID.hpp"
#include "VazadarTelemetry/Identity/ModelName.hpp"

namespace vazadar {

namespace {

constexpr std::string_view otherModel = ModelName::fallback;

bool isBusy(SessionActivity activity) {
    return activity == SessionActivity::thinking || activity == SessionActivity::tool || activity == SessionActivity::streaming ||
           activity == SessionActivity::compacting;
}

bool isLive(SessionActivity activity) { return activity != SessionActivity::offline; }

bool isBuiltIn(const AgentKind& kind) {
    const auto& kinds = AgentKind::builtIns();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// An outside adapter's kind: not built in, with a "." in it.
bool isOutside(const AgentKind& kind) { return kind.isExternal() && !isBuiltIn(kind); }

// The smaller of value + 1 and cap.
void increment(int64_t& value, int64_t cap) { value = value >= cap ? cap : value + 1; }

}  // namespace

const std::string& DayAggregate::keypadModelID() {
    static const std::string id = fmt::format("{:04x}:{:04x}", DeviceIdentity::logitechVendorID, DeviceIdentity::mxCreativeKeypadProductID);
    return id;
}

DayAggregate::DayAggregate(std::string day, TelemetryEnvironment environment) : day(std::move(day)), environment(std::move(environment)) {
    for (const auto& kind : AgentKind::builtIns()) agents.emplace(kind.rawValue, AgentDay{});
}

void DayAggregate::count(std::map<std::string, int64_t>& counts, std::string_view key) {
    increment(counts[std::string(key)], maxCount);
}

void DayAggregate::countUI(UICounter counter) { count(ui, toString(counter)); }
void DayAggregate::countError(ErrorCounter counter) { count(errors, toString(counter)); }
void DayAggregate::countApproval(bool allowed) { count(approvals, allowed ? "allow" : "deny"); }

std::optional<ModelKey> DayAggregate::modelKey(const std::string& agent, const std::string& model) {
    ModelKey key{agent, model};
    if (models.empty() || models.contains(key) || models.size() < ModelName::maxDistinct) return key;
    ModelKey other{agent, std::string(otherModel)};
    if (models.contains(other)) return other;
    // The agent's entry with the fewest sessions; ties go to the smallest model name, which
    // the map's order visits first.
    auto candidate = models.end();
    for (auto it = models.lower_bound(ModelKey{agent, ""}); it != models.end() && it->first.agent == agent; ++it) {
        if (candidate == models.end() || it->second.sessions.size() < candidate->second.sessions.size()) candidate = it;
    }
    if (candidate == models.end()) return std::nullopt;
    ModelDay folded = std::move(candidate->second);
    models.erase(candidate);
    models.emplace(other, std::move(folded));
    return other;
}

void DayAggregate::noteSession(const SessionSnapshot& session, const std::optional<std::string>& modelName) {
    const AnonymousIDCharacters id = anonymousIDCharacters(session.uid());
    if (!isBuiltIn(session.agent)) {
        if (session.agent.isExternal()) insertIdentifier(external.sessions, id);
        return;
    }
    AgentDay& agent = agents[session.agent.rawValue];
    insertIdentifier(agent.sessions, id);
    // A subagent's uid is its parent's uid, "/" and its id: hashed in parts, without a string.
    for (const auto& subagent : session.subagents)
        insertIdentifier(agent.subagents, anonymousIDCharacters({subagent.parentUID, "/", subagent.id}));
    if (!modelName) return;
    if (const auto key = modelKey(session.agent.rawValue, *modelName)) insertIdentifier(models[*key].sessions, id);
}

void DayAggregate::noteSessions(std::span<const SessionSnapshot> sessions) {
    for (const auto& session : sessions) noteSession(session, ModelName::sanitize(session.model));
}

void DayAggregate::record(const TelemetrySample& sample) {
    // Each session's model name, normalised once for both passes.
    std::vector<std::optional<std::string>> modelNames;
    modelNames.reserve(sample.sessions.size());
    for (const auto& session : sample.sessions) {
        modelNames.push_back(ModelName::sanitize(session.model));
        noteSession(session, modelNames.back());
    }
    increment(minRunning, maxMinutes);
    if (std::any_of(sample.sessions.begin(), sample.sessions.end(), [](const auto& s) { return isBusy(s.activity); }))
        increment(minBusy, maxMinutes);
    if (sample.keypadConnected) {
        increment(minConnected, maxMinutes);
        keypadModel = keypadModelID();
    }
    if (sample.keypadDriven) increment(minDriven, maxMinutes);

    for (const auto& kind : AgentKind::builtIns()) {
        AgentDay& agent = agents[kind.rawValue];
        agent.enabled = sample.enabledAgents.contains(kind);
        int64_t live = 0;
        bool busy = false;
        std::set<ModelKey> busyModels;
        for (size_t i = 0; i < sample.sessions.size(); ++i) {
            const SessionSnapshot& session = sample.sessions[i];
            if (session.agent != kind) continue;
            if (isLive(session.activity)) ++live;
            if (!isBusy(session.activity)) continue;
            busy = true;
            if (!modelNames[i]) continue;
            if (auto key = modelKey(kind.rawValue, *modelNames[i])) busyModels.insert(std::move(*key));
        }
        agent.maxConcurrent = std::min(std::max(agent.maxConcurrent, live), maxCount);
        if (busy) increment(agent.busyMin, maxMinutes);
        for (const auto& key : busyModels) increment(models[key].busyMin, maxMinutes);
    }

    external.allowed = std::clamp<int64_t>(sample.allowedExternal, 0, maxCount);
    if (std::any_of(sample.sessions.begin(), sample.sessions.end(),
                    [](const auto& s) { return isOutside(s.agent) && isBusy(s.activity); }))
        increment(external.busyMin, maxMinutes);
    settings = sample.settings;
}

JSON toJSON(const DayAggregate& d) {
    JSON models = JSON::array();
    for (const auto& [key, value] : d.models) {
        models.push_back(toJSON(key));
        models.push_back(toJSON(value));
    }
    JSON agents = JSON::object();
    for (const auto& [kind, agent] : d.agents) agents[kind] = toJSON(agent);
    return JSONObjectOut()
        .put("day", d.day)
        .put("environment", toJSON(d.environment))
        .putIfPresent("keypadModel", d.keypadModel)
        .put("minConnected", d.minConnected)
        .put("minDriven", d.minDriven)
        .put("starts", d.starts)
        .put("minRunning", d.minRunning)
        .put("minBusy", d.minBusy)
        .put("unclean", d.unclean)
        .put("agents", agents)
        .put("external", toJSON(d.external))
        .put("models", models)
        .put("ui", d.ui)
        .put("approvals", d.approvals)
        .put("errors", d.errors)
        .putIfPresent("settings", d.settings)
        .take();
}

DecodeResult<DayAggregate> fromJSON(const JSONIn& in, JSONTag<DayAggregate>) {
    DayAggregate d;
    VAZADAR_TRY_DECODE(d.day, in.decode<std::string>("day"));
    VAZADAR_TRY_DECODE(d.environment, in.decode<TelemetryEnvironment>("environment"));
    VAZADAR_TRY_DECODE(d.keypadModel, in.decodeIfPresent<std::string>("keypadModel"));
    VAZADAR_TRY_DECODE(d.minConnected, in.decode<int64_t>("minConnected"));
    VAZADAR_TRY_DECODE(d.minDriven, in.decode<int64_t>("minDriven"));
    VAZADAR_TRY_DECODE(d.starts, in.decode<int64_t>("starts"));
    VAZADAR_TRY_DECODE(d.minRunning, in.decode<int64_t>("minRunning"));
    VAZADAR_TRY_DECODE(d.minBusy, in.decode<int64_t>("minBusy"));
    VAZADAR_TRY_DECODE(d.unclean, in.decode<int64_t>("unclean"));
    VAZADAR_TRY_DECODE(d.agents, (in.decode<std::map<std::string, AgentDay>>("agents")));
    VAZADAR_TRY_DECODE(d.external, in.decode<ExternalDay>("external"));
    auto models = in.member("models");
    if (!models) return std::unexpected(models.error());
    auto elements = models->elements();
    if (!elements) return std::unexpected(elements.error());
    if (elements->size() % 2 != 0) return std::unexpected(models->corrupted("The models array alternates keys and values; its length is odd."));
    for (size_t i = 0; i < elements->size(); i += 2) {
        auto key = decodeValue<ModelKey>((*elements)[i]);
        if (!key) return std::unexpected(key.error());
        auto value = decodeValue<ModelDay>((*elements)[i + 1]);
        if (!value) return std::unexpected(value.error());
        d.models.insert_or_assign(std::move(*key), std::move(*value));
    }
    VAZADAR_TRY_DECODE(d.ui, (in.decode<std::map<std::string, int64_t>>("ui")));
    VAZADAR_TRY_DECODE(d.approvals, (in.decode<std::map<std::string, int64_t>>("approvals")));
    VAZADAR_TRY_DECODE(d.errors, (in.decode<std::map<std::string, int64_t>>("errors")));
    VAZADAR_TRY_DECODE(d.settings, in.decodeIfPresent<TelemetrySettings>("settings"));
    return d;
}

}  // namespace vazadar
