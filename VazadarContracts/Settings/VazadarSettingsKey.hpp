#pragma once
// Names of the core settings and their registered defaults.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Settings/ColourKeysBy.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Settings/LockedMode.hpp"
#include "VazadarContracts/Settings/ReorderOn.hpp"

namespace vazadar {

class PreferencesStore;

struct VazadarSettingsKey {
    VazadarSettingsKey() = delete;

    static constexpr std::string_view hookPort = "hookPort";
    static constexpr std::string_view codexApprovalEndpoint = "codexApprovalEndpoint";
    static constexpr std::string_view hookToken = "hookToken";
    static constexpr std::string_view launchAtLogin = "launchAtLogin";
    static constexpr std::string_view autoTakeOverOnLaunch = "autoTakeOverOnLaunch";
    static constexpr std::string_view hideOnClickElsewhere = "hideOnClickElsewhere";
    static constexpr std::string_view restoreOnQuit = "restoreOnQuit";
    static constexpr std::string_view targetFPS = "targetFPS";
    static constexpr std::string_view brightness = "brightness";
    static constexpr std::string_view textSpeed = "textSpeed";
    static constexpr std::string_view remoteHosts = "remoteHosts";
    static constexpr std::string_view remoteCodexHomes = "remoteCodexHomes";
    static constexpr std::string_view showBackgroundSessions = "showBackgroundSessions";
    static constexpr std::string_view idleDimMinutes = "idleDimMinutes";
    static constexpr std::string_view keyActionsEnabled = "keyActionsEnabled";
    static constexpr std::string_view agentHues = "agentHues";
    static constexpr std::string_view disabledAgents = "disabledAgents";
    static constexpr std::string_view recencyMinutes = "recencyMinutes";
    static constexpr std::string_view reorderOn = "reorderOn";
    static constexpr std::string_view lockedMode = "lockedMode";
    static constexpr std::string_view approveFromKeypad = "approveFromKeypad";
    static constexpr std::string_view oneAlarmColour = "oneAlarmColour";
    static constexpr std::string_view colourKeysBy = "colourKeysBy";
    static constexpr std::string_view stateColours = "stateColours";
    static constexpr std::string_view keyGlyphs = "keyGlyphs";
    static constexpr std::string_view providerAppIcons = "providerAppIcons";
    static constexpr std::string_view emptyKeyURL = "emptyKeyURL";
    static constexpr std::string_view keypadTheme = "keypadTheme";
    static constexpr std::string_view agentKeypadThemes = "agentKeypadThemes";
    static constexpr std::string_view adapterAPIEnabled = "adapterAPIEnabled";
    static constexpr std::string_view allowedExternalAgents = "allowedExternalAgents";
    static constexpr std::string_view allowedExternalFingerprints = "allowedExternalFingerprints";
    static constexpr std::string_view developerTestInput = "developerTestInput";

    // The typed defaults of the registered keys.
    struct Default {
        Default() = delete;

        static constexpr int64_t hookPort = 47800;
        static constexpr std::string_view hookToken = "";
        static constexpr bool launchAtLogin = false;
        static constexpr bool autoTakeOverOnLaunch = true;
        static constexpr bool restoreOnQuit = true;
        static constexpr bool hideOnClickElsewhere = true;
        static constexpr int64_t targetFPS = 30;
        static constexpr double brightness = 0.8;
        static constexpr double textSpeed = 18.0;
        static const std::vector<std::string>& remoteHosts();
        static const std::map<std::string, std::vector<std::string>>& remoteCodexHomes();
        static constexpr bool showBackgroundSessions = false;
        static constexpr int64_t idleDimMinutes = 10;
        static constexpr bool keyActionsEnabled = true;
        static const std::map<std::string, double>& agentHues();
        static const std::vector<std::string>& disabledAgents();
        static constexpr int64_t recencyMinutes = 120;
        static constexpr ReorderOn reorderOn = ReorderOn::turns;
        static constexpr LockedMode lockedMode = LockedMode::all;
        // The built-in agent kinds in their built-in order.
        static const std::vector<std::string>& approveFromKeypad();
        static constexpr bool oneAlarmColour = false;
        static constexpr ColourKeysBy colourKeysBy = ColourKeysBy::agent;
        static const std::map<std::string, std::string>& stateColours();
        static constexpr bool keyGlyphs = true;
        static constexpr bool providerAppIcons = true;
        static constexpr std::string_view emptyKeyURL = "";
        static constexpr KeypadTheme keypadTheme = KeypadTheme::frosted;
        static const std::map<std::string, std::string>& agentKeypadThemes();
        static constexpr bool adapterAPIEnabled = false;
        static const std::vector<std::string>& allowedExternalAgents();
        static const std::map<std::string, std::string>& allowedExternalFingerprints();

        // The 31 registered entries in their stored forms (a new object on each call).
        static JSON registrationDictionary();
        // Registers them in the store's registration domain; nothing is persisted.
        static void registerIn(PreferencesStore& store);
    };
};

}  // namespace vazadar
