#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

using K = VazadarSettingsKey;
using D = VazadarSettingsKey::Default;

const std::vector<std::string>& D::remoteHosts() {
    static const std::vector<std::string> v;
    return v;
}
const std::map<std::string, std::vector<std::string>>& D::remoteCodexHomes() {
    static const std::map<std::string, std::vector<std::string>> v;
    return v;
}
const std::map<std::string, double>& D::agentHues() {
    static const std::map<std::string, double> v;
    return v;
}
const std::vector<std::string>& D::disabledAgents() {
    static const std::vector<std::string> v;
    return v;
}
const std::vector<std::string>& D::approveFromKeypad() {
    static const std::vector<std::string> v = [] {
        std::vector<std::string> out;
        for (const auto& kind : AgentKind::builtIns()) out.push_back(kind.rawValue);
        return out;
    }();
    return v;
}
const std::map<std::string, std::string>& D::stateColours() {
    static const std::map<std::string, std::string> v;
    return v;
}
const std::map<std::string, std::string>& D::agentKeypadThemes() {
    static const std::map<std::string, std::string> v;
    return v;
}
const std::vector<std::string>& D::allowedExternalAgents() {
    static const std::vector<std::string> v;
    return v;
}
const std::map<std::string, std::string>& D::allowedExternalFingerprints() {
    static const std::map<std::string, std::string> v;
    return v;
}

JSON D::registrationDictionary() {
    auto str = [](std::string_view s) { return JSON(std::string(s)); };
    const std::pair<std::string_view, JSON> entries[] = {
        {K::hookPort, hookPort},
        {K::hookToken, str(hookToken)},
        {K::launchAtLogin, launchAtLogin},
        {K::autoTakeOverOnLaunch, autoTakeOverOnLaunch},
        {K::hideOnClickElsewhere, hideOnClickElsewhere},
        {K::restoreOnQuit, restoreOnQuit},
        {K::targetFPS, targetFPS},
        {K::brightness, brightness},
        {K::textSpeed, textSpeed},
        {K::remoteHosts, toJSON(remoteHosts())},
        {K::remoteCodexHomes, toJSON(remoteCodexHomes())},
        {K::showBackgroundSessions, showBackgroundSessions},
        {K::idleDimMinutes, idleDimMinutes},
        {K::keyActionsEnabled, keyActionsEnabled},
        {K::agentHues, toJSON(agentHues())},
        {K::disabledAgents, toJSON(disabledAgents())},
        {K::recencyMinutes, recencyMinutes},
        {K::reorderOn, str(toString(reorderOn))},
        {K::lockedMode, str(toString(lockedMode))},
        {K::approveFromKeypad, toJSON(approveFromKeypad())},
        {K::oneAlarmColour, oneAlarmColour},
        {K::colourKeysBy, str(toString(colourKeysBy))},
        {K::stateColours, toJSON(stateColours())},
        {K::keyGlyphs, keyGlyphs},
        {K::providerAppIcons, providerAppIcons},
        {K::emptyKeyURL, str(emptyKeyURL)},
        {K::keypadTheme, str(toString(keypadTheme))},
        {K::agentKeypadThemes, toJSON(agentKeypadThemes())},
        {K::adapterAPIEnabled, adapterAPIEnabled},
        {K::allowedExternalAgents, toJSON(allowedExternalAgents())},
        {K::allowedExternalFingerprints, toJSON(allowedExternalFingerprints())},
    };
    JSON out = JSON::object();
    for (const auto& [k, v] : entries) out[std::string(k)] = v;
    return out;
}

void D::registerIn(PreferencesStore& store) { store.registerDefaults(registrationDictionary()); }

}  // namespace vazadar
