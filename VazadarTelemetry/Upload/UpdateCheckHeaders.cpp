#include "VazadarTelemetry/Upload/UpdateCheckHeaders.hpp"

#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarTelemetry/Environment/TelemetryEnvironment.hpp"
#include "VazadarTelemetry/Identity/MachineID.hpp"
#include "VazadarTelemetry/Store/TelemetryDefaultsKey.hpp"

namespace vazadar {

std::optional<std::map<std::string, std::string>> UpdateCheckHeaders::headers(
    PreferencesStore& defaults, const TelemetryEnvironment& environment, bool developerMode,
    const std::optional<std::string>& platformUUID) {
    if (defaults.boolean(TelemetryDefaultsKey::disabled).value_or(false)) return std::nullopt;
    std::map<std::string, std::string> set{
        {std::string(macHeader), MachineID::resolve(defaults, platformUUID).id},
        {std::string(platformHeader), std::string(platform)},
    };
    if (environment.isDeveloper(developerMode)) set.emplace(devHeader, "1");
    return set;
}

}  // namespace vazadar
