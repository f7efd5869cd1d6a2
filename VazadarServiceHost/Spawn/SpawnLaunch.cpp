#include "VazadarServiceHost/Spawn/SpawnLaunch.hpp"

#include <cmath>

namespace vazadar {

namespace {

std::optional<std::string> text(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    auto value = member ? member->stringValue() : std::nullopt;
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::optional<std::vector<std::string>> texts(const JSONValue* value) {
    const JSONValue::Array* elements = value ? value->arrayValue() : nullptr;
    if (!elements) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& element : *elements) {
        auto piece = element.stringValue();
        if (!piece) return std::nullopt;
        out.emplace_back(*piece);
    }
    return out;
}

}  // namespace

std::optional<SpawnLaunch> SpawnLaunch::decode(const JSONValue& value) {
    if (!value.objectValue()) return std::nullopt;
    SpawnLaunch launch;
    const std::pair<const char*, std::string*> required[] = {
        {"run_id", &launch.runId},         {"attempt_id", &launch.attemptId}, {"provider", &launch.provider},
        {"template", &launch.templateName}, {"tier", &launch.tier},          {"workspace_base", &launch.workspaceBase},
        {"objective", &launch.objective},   {"run_home", &launch.runHome},   {"config_dir", &launch.configDir},
        {"credential", &launch.credential}};
    for (const auto& [key, field] : required) {
        auto found = text(value, key);
        if (!found) return std::nullopt;
        *field = std::move(*found);
    }
    const JSONValue::Array* env = value.member("env") ? value.member("env")->arrayValue() : nullptr;
    if (!env) return std::nullopt;
    for (const auto& inner : *env) {
        auto pair = texts(&inner);
        if (!pair) return std::nullopt;
        if (pair->size() == 2) launch.env.emplace_back((*pair)[0], (*pair)[1]);
    }
    if (auto model = text(value, "model")) launch.model = *model;
    if (auto deliverables = texts(value.member("deliverables"))) launch.deliverables = std::move(*deliverables);
    if (const JSONValue* limit = value.member("time_limit_sec"); limit && limit->numberValue()) {
        const double seconds = std::trunc(*limit->numberValue());
        if (std::isfinite(seconds) && seconds >= -9.0e18 && seconds <= 9.0e18) launch.timeLimitSec = static_cast<int64_t>(seconds);
    }
    if (auto destinations = texts(value.member("network_destinations"))) launch.networkDestinations = std::move(*destinations);
    if (const JSONValue* action = value.member("dispatch_action")) launch.dispatchAction = SpawnDispatchAction::decode(*action);
    return launch;
}

}  // namespace vazadar
