#pragma once
// The settings snapshot that usage telemetry sends.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct TelemetrySettings {
    bool launchAtLogin = false;
    bool autoTakeOverOnLaunch = false;
    bool restoreOnQuit = false;
    bool showBackgroundSessions = false;
    bool keyActionsEnabled = false;
    bool oneAlarmColour = false;
    bool keyGlyphs = false;
    bool adapterAPIEnabled = false;
    bool handoverOnSleep = false;
    std::string reorderOn;
    std::string lockedMode;
    std::string pressAction;
    std::string holdAction;
    std::vector<std::string> approveFromKeypad;
    int64_t targetFPS = 0;
    int64_t idleDimMinutes = 0;
    int64_t recencyMinutes = 0;
    double brightness = 0;
    int64_t remoteHostCount = 0;

    std::optional<bool> onboardingDone;
    std::optional<bool> menuBarWaitingDot;
    std::optional<bool> menuBarWaitingCount;
    std::optional<bool> hideOnClickElsewhere;
    std::optional<std::string> colourKeysBy;
    std::optional<bool> zcodeTaskFocus;
    std::optional<bool> toggleHotKey;
    std::optional<bool> menuHotKey;
    std::optional<bool> followReduceMotion;
    std::optional<bool> focusTerminalTab;
    std::optional<double> orbBrightness;
    std::optional<double> textSpeed;
    std::optional<int64_t> allowedExternalCount;
    std::optional<int64_t> disabledExternalCount;
    std::optional<std::map<std::string, bool>> enabledAgents;
    std::optional<std::map<std::string, double>> agentHues;
    std::optional<std::map<std::string, std::string>> agentKeypadThemes;

    bool operator==(const TelemetrySettings&) const = default;
};

}  // namespace vazadar
