#include "VazadarFeedback/Values/FeedbackDiagnostics.hpp"

#include <algorithm>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarTelemetry/Base/WholeStringPattern.hpp"

namespace vazadar {

namespace {

const WholeStringPattern& versionPattern() {
    static const WholeStringPattern pattern(R"(\d+\.\d+\.\d+(-[a-z0-9.]+)?)", "feedback version");
    return pattern;
}

std::optional<bool> flag(const JSONValue::Object& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    return found->second.boolValue();
}

std::optional<std::string> text(const JSONValue::Object& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end() || !found->second.stringValue()) return std::nullopt;
    return std::string(*found->second.stringValue());
}

}  // namespace

std::string sanitizedAppVersion(const std::string& version) {
    return version.size() <= 64 && versionPattern().matches(version) ? version : "dev";
}

FeedbackDiagnostics FeedbackDiagnostics::make(std::string appVersion, std::string appBuild, std::string systemVersion,
                                              bool keypadConnected, const std::set<std::string>& enabledAgents, Settings settings) {
    static const WholeStringPattern build(R"(\d{1,8})", "feedback build");
    static const WholeStringPattern system(R"(\d{1,2}\.\d{1,2}(\.\d{1,2})?)", "feedback system version");
    FeedbackDiagnostics d;
    d.appVersion = sanitizedAppVersion(appVersion);
    d.appBuild = build.matches(appBuild) ? std::move(appBuild) : "0";
    d.systemVersion = system.matches(systemVersion) ? std::move(systemVersion) : "0.0";
    d.keypadConnected = keypadConnected;
    for (const auto& kind : AgentKind::builtIns())
        if (enabledAgents.contains(kind.rawValue)) d.enabledAgents.push_back(kind.rawValue);
    std::sort(d.enabledAgents.begin(), d.enabledAgents.end());
    d.settings = settings;
    return d;
}

JSONValue FeedbackDiagnostics::jsonValue() const {
    JSONValue::Array agents;
    for (const auto& agent : enabledAgents) agents.emplace_back(agent);
    return JSONValue(JSONValue::Object{
        {"app_version", appVersion},
        {"app_build", appBuild},
        {"macos_version", systemVersion},
        {"keypad_connected", keypadConnected},
        {"enabled_agents", std::move(agents)},
        {"settings", JSONValue(JSONValue::Object{{"auto_take_over_on_launch", settings.autoTakeOverOnLaunch},
                                                 {"key_actions_enabled", settings.keyActionsEnabled},
                                                 {"show_background_sessions", settings.showBackgroundSessions},
                                                 {"handover_on_sleep", settings.handoverOnSleep}})},
    });
}

std::optional<FeedbackDiagnostics> FeedbackDiagnostics::fromJSONValue(const JSONValue& value) {
    const auto* object = value.objectValue();
    if (!object) return std::nullopt;
    FeedbackDiagnostics d;
    auto appVersion = text(*object, "app_version");
    auto appBuild = text(*object, "app_build");
    auto system = text(*object, "macos_version");
    auto keypad = flag(*object, "keypad_connected");
    auto agents = object->find("enabled_agents");
    auto settings = object->find("settings");
    if (!appVersion || !appBuild || !system || !keypad || agents == object->end() || !agents->second.arrayValue() ||
        settings == object->end() || !settings->second.objectValue())
        return std::nullopt;
    for (const auto& agent : *agents->second.arrayValue()) {
        if (!agent.stringValue()) return std::nullopt;
        d.enabledAgents.emplace_back(*agent.stringValue());
    }
    const auto& s = *settings->second.objectValue();
    auto autoTakeOver = flag(s, "auto_take_over_on_launch");
    auto keyActions = flag(s, "key_actions_enabled");
    auto background = flag(s, "show_background_sessions");
    auto handover = flag(s, "handover_on_sleep");
    if (!autoTakeOver || !keyActions || !background || !handover) return std::nullopt;
    d.appVersion = std::move(*appVersion);
    d.appBuild = std::move(*appBuild);
    d.systemVersion = std::move(*system);
    d.keypadConnected = *keypad;
    d.settings = {*autoTakeOver, *keyActions, *background, *handover};
    return d;
}

}  // namespace vazadar
