#pragma once
// The settings snapshot that usage telemetry sends.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

// Fields up to remoteHostCount are always present; the others may be missing from stored
// snapshots and default to the values of `defaults()`.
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

    std::optional<bool> onboardingDone = false;
    std::optional<bool> menuBarWaitingDot = true;
    std::optional<bool> menuBarWaitingCount = false;
    std::optional<bool> hideOnClickElsewhere = true;
    std::optional<std::string> colourKeysBy = std::string("agent");
    std::optional<bool> zcodeTaskFocus = false;
    std::optional<bool> toggleHotKey = true;
    std::optional<bool> menuHotKey = true;
    std::optional<bool> followReduceMotion = true;
    std::optional<bool> focusTerminalTab = false;
    std::optional<double> orbBrightness = 1.0;
    std::optional<double> textSpeed = 18.0;
    std::optional<int64_t> allowedExternalCount = 0;
    std::optional<int64_t> disabledExternalCount = 0;
    std::optional<std::map<std::string, bool>> enabledAgents = builtInsEnabled();
    std::optional<std::map<std::string, double>> agentHues = builtInBaseHues();
    std::optional<std::map<std::string, std::string>> agentKeypadThemes = std::map<std::string, std::string>{};

    // The snapshot used when there are no settings to read; built once.
    static const TelemetrySettings& defaults();
    // Each built-in agent kind -> true.
    static std::map<std::string, bool> builtInsEnabled();
    // Each built-in agent kind -> its built-in base hue.
    static std::map<std::string, double> builtInBaseHues();

    // A copy bounded for upload: numbers clamped, non-finite values replaced, dictionary
    // entries and list elements outside the built-in agents dropped. No field is dropped.
    TelemetrySettings sanitized() const;

    bool operator==(const TelemetrySettings&) const = default;
};

// The stored form: absent optional fields are left out; on reading, a missing or null
// optional field stays absent (its default is not filled in).
JSON toJSON(const TelemetrySettings& settings);
DecodeResult<TelemetrySettings> fromJSON(const JSONIn& in, JSONTag<TelemetrySettings>);

}  // namespace vazadar
