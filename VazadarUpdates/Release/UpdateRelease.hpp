#pragma once
// The one installer the updater trusts: version, URL, SHA-256 and size, derived from a fresh
// signed status; and the check that a file on disk is exactly that installer.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Net/URL.hpp"
#include "VazadarUpdates/State/UpdateFailure.hpp"
#include "VazadarUpdates/Status/BetaStatusDocument.hpp"

namespace vazadar {

struct UpdateChannel;

struct UpdateRelease {
    static constexpr int64_t maximumSize = 134217728;
    static constexpr size_t chunkBytes = 1048576;

    std::string version;
    URL url;
    std::string sha256;
    int64_t size = 0;

    bool operator==(const UpdateRelease&) const = default;

    // The verified document when issued within [-300 s, 86,400 s] of `now` and before its
    // notAfter; the codec's errors or authorizationExpired otherwise.
    static std::expected<BetaStatusDocument, UpdateFailure> freshStatus(std::string_view envelope, std::string_view publicKey, Date now);
    // The release the status offers when newer than `appVersion`; nothing when not newer.
    static std::expected<std::optional<UpdateRelease>, UpdateError> make(const BetaStatusDocument& status, std::string_view appVersion,
                                                                         const UpdateChannel& channel);
    // Both, refusing a status that offers nothing newer.
    static std::expected<UpdateRelease, UpdateFailure> newerRelease(std::string_view envelope, std::string_view publicKey,
                                                                    std::string_view appVersion, Date now, const UpdateChannel& channel);
    // The file is this installer: regular, not a link, exactly `size` bytes with digest `sha256`.
    std::expected<void, UpdateFailure> verifyInstaller(const std::filesystem::path& path) const;
    // No quarantine attribute exists on Linux: always passes.
    static std::expected<void, UpdateError> requireNoQuarantine(const std::filesystem::path& path);
    static std::expected<void, UpdateError> checkAppIdentity(const std::optional<std::string>& bundleIdentifier,
                                                             const std::optional<std::string>& version,
                                                             std::string_view expectedVersion, const UpdateChannel& channel);
};

}  // namespace vazadar
