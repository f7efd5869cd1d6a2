#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"

#include <VazadarAppVersion.h>

namespace vazadar {

std::string appShortVersion() { return shortVersionText(VAZADAR_SHORT_VERSION); }

std::string shortVersionText(std::string_view stamped) {
    if (stamped.empty()) return "dev";
    return std::string(stamped);
}

std::string appVersionWithBuild() { return versionWithBuildText(VAZADAR_SHORT_VERSION, VAZADAR_BUILD_NUMBER); }

std::string versionWithBuildText(std::string_view stampedVersion, std::string_view stampedBuild) {
    return shortVersionText(stampedVersion) + " (build " + (stampedBuild.empty() ? std::string("0") : std::string(stampedBuild)) +
           ")";
}

}  // namespace vazadar
