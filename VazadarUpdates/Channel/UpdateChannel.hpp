#pragma once
// The release line a build follows: where its signed status comes from, which identifier and
// install folder name every replacement carries, and where the last accepted status is kept.
#include <filesystem>
#include <string>
#include <string_view>

#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

struct UpdateChannel {
    enum class Section { standardLinux };

    Section section = Section::standardLinux;
    URL statusURL;
    std::string bundleIdentifier;
    bool notifyOnly = false;
    std::string appBundleName;
    std::string acceptedEnvelopeKey;

    bool operator==(const UpdateChannel&) const = default;

    // Built once, on first use.
    static const UpdateChannel& standard();
    // The one per-user install folder: ${XDG_DATA_HOME:-~/.local/share}/Vazadar/Install/
    // followed by `appBundleName`; resolved once.
    std::filesystem::path installedAppPath() const;

    // "linux-<machine>", the platform part of the feed's paths.
    static std::string_view platformName();
    // "https://<host>/download/<platform>/Vazadar-": every installer URL starts so.
    static std::string installerURLPrefix();
    static constexpr std::string_view installerFilePrefix = "Vazadar-";
    static constexpr std::string_view installerSuffix = ".tar.gz";
};

}  // namespace vazadar
