#pragma once
// Which build of the application on which system produced a day of telemetry.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct TelemetryEnvironment {
    std::string appVersion;
    std::string build;
    // Major and minor version of the operating system, "12.5".
    std::string osVersion;
    std::string arch;
    // Language code of the user's first language, or "und".
    std::string lang;
    // Absent only in stored data that lacks it.
    std::optional<bool> developerBuild;

    static constexpr std::array<std::string_view, 2> knownArchitectures{"arm64", "x86_64"};
    static constexpr std::string_view undeterminedLanguage = "und";

    // The environment of this process: the caller's version, build and developer-build flag,
    // the system's version, the build's architecture and the user's language.
    static TelemetryEnvironment current(std::string appVersion, std::string build, bool developerBuild);
    // The build number this binary was configured with, "dev" when none.
    static std::string applicationBuild();

    // "major.minor" from the os-release text and, on Debian, the debian_version text; a bare
    // major version gets ".0"; empty when neither gives a version.
    static std::string operatingSystemVersion(std::string_view osRelease, std::optional<std::string_view> debianVersion);
    // The language code of LANGUAGE (first entry), LC_ALL, LC_MESSAGES or LANG, whichever is
    // set first; "und" when it is not two or three lower-case letters.
    static std::string preferredLanguage();

    // Version, OS version, architecture and language all have their required forms.
    bool isValid() const;
    // Developer mode is on, the build is flagged a developer build, or the build number is
    // not 1 to 8 decimal digits.
    bool isDeveloper(bool developerMode) const;
    // Whether `build` is 1 to 8 decimal digits, the form a release build number has.
    static bool isReleaseBuildNumber(std::string_view build);

    bool operator==(const TelemetryEnvironment&) const = default;
};

JSON toJSON(const TelemetryEnvironment& environment);
DecodeResult<TelemetryEnvironment> fromJSON(const JSONIn& in, JSONTag<TelemetryEnvironment>);

}  // namespace vazadar
