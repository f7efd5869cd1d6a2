#pragma once
// The headers a release check carries: the anonymous machine identifier, the platform and a
// developer flag. None when the user has switched telemetry off.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

class PreferencesStore;
struct TelemetryEnvironment;

class UpdateCheckHeaders {
public:
    static constexpr std::string_view macHeader = "X-Vazadar-Mac";
    static constexpr std::string_view platformHeader = "X-Vazadar-Platform";
    static constexpr std::string_view devHeader = "X-Vazadar-Dev";
    static constexpr std::string_view platform = "linux";

    // Never resolves (and so never creates) a machine identifier while telemetry is off.
    static std::optional<std::map<std::string, std::string>> headers(PreferencesStore& defaults,
                                                                      const TelemetryEnvironment& environment,
                                                                      bool developerMode,
                                                                      const std::optional<std::string>& platformUUID);
};

}  // namespace vazadar
