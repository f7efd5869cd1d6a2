#pragma once
// The application's short version, as the settings sidebar shows it.
#include <string>
#include <string_view>

namespace vazadar {

// The version the build was stamped with, "dev" when it carries none.
std::string appShortVersion();
// `stamped` when it is a non-empty text, else "dev".
std::string shortVersionText(std::string_view stamped);
// "<short version> (build <build number>)", the build "0" when the build carries none.
std::string appVersionWithBuild();
std::string versionWithBuildText(std::string_view stampedVersion, std::string_view stampedBuild);

}  // namespace vazadar
