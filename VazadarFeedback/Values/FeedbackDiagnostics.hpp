#pragma once
// The snapshot of the application's state a user may attach to feedback. Values that do not
// fit their patterns are replaced ("dev", "0", "0.0"); only built-in agent kinds are kept.
#include <set>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct FeedbackDiagnostics {
    struct Settings {
        bool autoTakeOverOnLaunch = false;
        bool keyActionsEnabled = true;
        bool showBackgroundSessions = false;
        bool handoverOnSleep = true;
        bool operator==(const Settings&) const = default;
    };

    // The system version goes under the wire key "macos_version" (this system's version).
    static FeedbackDiagnostics make(std::string appVersion, std::string appBuild, std::string systemVersion, bool keypadConnected,
                                    const std::set<std::string>& enabledAgents, Settings settings);

    std::string appVersion;
    std::string appBuild;
    std::string systemVersion;
    bool keypadConnected = false;
    // Ascending.
    std::vector<std::string> enabledAgents;
    Settings settings;

    JSONValue jsonValue() const;
    static std::optional<FeedbackDiagnostics> fromJSONValue(const JSONValue& value);

    bool operator==(const FeedbackDiagnostics&) const = default;
};

// The version as it is when it is at most 64 characters of "1.2.3" or "1.2.3-tag"; else "dev".
std::string sanitizedAppVersion(const std::string& version);

}  // namespace vazadar
