#include "VazadarTelemetry/Upload/Payload.hpp"

#include <algorithm>
#include <array>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

constexpr std::array<std::string_view, 4> approvalNames{"shown", "allow", "deny", "questions"};

int64_t capped(int64_t value) { return std::min(value, DayAggregate::maxCount); }
int64_t cappedSize(size_t size) { return static_cast<int64_t>(std::min<size_t>(size, DayAggregate::maxCount)); }

template <class E>
std::vector<std::string_view> caseNames() {
    std::vector<std::string_view> names;
    for (E value : allCases<E>) names.push_back(toString(value));
    return names;
}

}  // namespace

std::map<std::string, int64_t> cappedCounts(const std::map<std::string, int64_t>& counts, std::span<const std::string_view> names) {
    std::map<std::string, int64_t> out;
    for (auto name : names) {
        auto it = counts.find(std::string(name));
        out[std::string(name)] = it == counts.end() ? 0 : capped(it->second);
    }
    return out;
}

JSON toJSON(const Payload::AgentOut& row) {
    return JSONObjectOut()
        .put("enabled", row.enabled)
        .put("sessions", row.sessions)
        .put("maxConcurrent", row.maxConcurrent)
        .put("busyMin", row.busyMin)
        .put("subagents", row.subagents)
        .take();
}

JSON toJSON(const Payload::ExternalOut& row) {
    return JSONObjectOut().put("allowed", row.allowed).put("sessions", row.sessions).put("busyMin", row.busyMin).take();
}

JSON toJSON(const Payload::ModelOut& row) {
    return JSONObjectOut().put("agent", row.agent).put("model", row.model).put("sessions", row.sessions).put("busyMin", row.busyMin).take();
}

namespace {

// The body with `exits` in place of the payload's own records.
JSON bodyJSON(const Payload& p, std::span<const ExitRecord> exits) {
    const DayAggregate& d = p.day;
    const TelemetryEnvironment& e = d.environment;
    JSON body = JSON::object();
    body["v"] = Payload::version;
    body["mid"] = p.mid;
    body["idSrc"] = std::string(toString(p.idSrc));
    body["day"] = d.day;
    body["partial"] = p.partial;
    if (e.isDeveloper(p.dev)) body["dev"] = 1;

    JSON app = JSON::object();
    app["ver"] = e.appVersion;
    if (TelemetryEnvironment::isReleaseBuildNumber(e.build)) app["build"] = e.build;
    body["app"] = std::move(app);
    body["os"] = JSONObjectOut().put("ver", e.osVersion).put("arch", e.arch).put("lang", e.lang).take();
    body["keypad"] = JSONObjectOut()
                         .put("model", d.keypadModel ? JSON(*d.keypadModel) : JSON(nullptr))
                         .put("minConnected", d.minConnected)
                         .put("minDriven", d.minDriven)
                         .take();
    body["use"] = JSONObjectOut()
                      .put("starts", capped(d.starts))
                      .put("minRunning", d.minRunning)
                      .put("minBusy", d.minBusy)
                      .put("unclean", capped(d.unclean))
                      .take();

    JSON agents = JSON::object();
    for (const auto& kind : AgentKind::builtIns()) {
        Payload::AgentOut row;
        if (auto it = d.agents.find(kind.rawValue); it != d.agents.end()) {
            const AgentDay& a = it->second;
            row = {a.enabled, cappedSize(a.sessions.size()), a.maxConcurrent, a.busyMin, cappedSize(a.subagents.size())};
        }
        agents[kind.rawValue] = toJSON(row);
    }
    agents["external"] = toJSON(Payload::ExternalOut{d.external.allowed, cappedSize(d.external.sessions.size()), d.external.busyMin});
    body["agents"] = std::move(agents);

    // The map is ordered by (agent, model) in code point order: the first rows are the ones sent.
    JSON models = JSON::array();
    for (const auto& [key, value] : d.models) {
        if (models.size() == Payload::maxModelRows) break;
        models.push_back(toJSON(Payload::ModelOut{key.agent, key.model, cappedSize(value.sessions.size()), value.busyMin}));
    }
    body["models"] = std::move(models);

    static const auto uiNames = caseNames<UICounter>();
    static const auto errorNames = caseNames<ErrorCounter>();
    body["ui"] = toJSON(cappedCounts(d.ui, uiNames));
    body["approvals"] = toJSON(cappedCounts(d.approvals, approvalNames));
    body["errors"] = toJSON(cappedCounts(d.errors, errorNames));
    body["settings"] = toJSON(d.settings.value_or(TelemetrySettings::defaults()).sanitized());
    if (!exits.empty()) {
        JSON records = JSON::array();
        for (const auto& exit : exits) records.push_back(toJSON(exit));
        body["exits"] = std::move(records);
    }
    return body;
}

}  // namespace

JSON toJSON(const Payload& p) { return bodyJSON(p, p.exits); }

EncodeResult<std::string> Payload::encoded() const { return encodeJSON(toJSON(*this)); }

std::optional<Payload::Body> Payload::bounded(const Payload& payload) {
    // The body is compact JSON, so its size is the size without exit records plus
    // ',"exits":[' + the records joined by commas + ']': each pass measures again only the
    // record it trimmed.
    std::vector<ExitRecord> exits = payload.exits;
    const auto base = encodeJSON(bodyJSON(payload, {}));
    if (!base) return std::nullopt;
    std::vector<size_t> sizes;
    for (const auto& exit : exits) {
        auto encoded = encodeJSON(toJSON(exit));
        if (!encoded) return std::nullopt;
        sizes.push_back(encoded->size());
    }
    size_t first = 0;  // records before this one were dropped
    while (true) {
        size_t total = base->size();
        if (first < exits.size()) {
            total += std::string_view(",\"exits\":[]").size() + (exits.size() - first - 1);
            for (size_t i = first; i < exits.size(); ++i) total += sizes[i];
        }
        if (total <= maxBodyBytes) {
            const std::span<const ExitRecord> kept(exits.data() + first, exits.size() - first);
            auto bytes = kept.empty() ? base : encodeJSON(bodyJSON(payload, kept));
            if (!bytes || bytes->size() > maxBodyBytes) return std::nullopt;
            Body body{std::move(*bytes), {}};
            for (const auto& exit : kept) body.exitIDs.push_back(exit.id);
            return body;
        }
        if (first == exits.size()) return std::nullopt;
        auto detailed = std::find_if(exits.begin() + static_cast<std::ptrdiff_t>(first), exits.end(),
                                     [](const ExitRecord& r) { return r.frames.has_value() || r.images.has_value(); });
        if (detailed != exits.end()) {
            detailed->frames.reset();
            detailed->images.reset();
            auto encoded = encodeJSON(toJSON(*detailed));
            if (!encoded) return std::nullopt;
            sizes[static_cast<size_t>(detailed - exits.begin())] = encoded->size();
        } else {
            ++first;
        }
    }
}

}  // namespace vazadar
