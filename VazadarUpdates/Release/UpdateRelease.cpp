#include "VazadarUpdates/Release/UpdateRelease.hpp"

#include <cerrno>
#include <vector>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Crypto/SHA256Hasher.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Net/URLParts.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "VazadarUpdates/Channel/UpdateService.hpp"
#include "VazadarUpdates/Status/BetaStatusCodec.hpp"
#include "VazadarUpdates/Status/ReleaseVersion.hpp"

namespace vazadar {

namespace {

std::unexpected<UpdateError> refuse(std::string text) { return std::unexpected(UpdateError::invalid(std::move(text))); }

bool isLowercaseDigest(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string_view lastPathComponent(const URLParts& parts) {
    std::string_view path = parts.path;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::expected<BetaStatusDocument, UpdateFailure> UpdateRelease::freshStatus(std::string_view envelope, std::string_view publicKey, Date now) {
    auto document = BetaStatusCodec::decode(envelope, publicKey);
    if (!document) return std::unexpected(document.error());
    const double seconds = now.timeIntervalSince1970();
    const double age = seconds - static_cast<double>(document->issuedAt);
    const bool inWindow = age >= -300 && age <= 86400;
    const bool beforeEnd = !document->notAfter || seconds < static_cast<double>(*document->notAfter);
    if (!inWindow || !beforeEnd) return std::unexpected(UpdateError::of(UpdateError::Kind::authorizationExpired));
    return std::move(*document);
}

std::expected<std::optional<UpdateRelease>, UpdateError> UpdateRelease::make(const BetaStatusDocument& status, std::string_view appVersion,
                                                                              const UpdateChannel&) {
    if (!parseReleaseVersion(appVersion)) return refuse("Running app version is not a release or release candidate");
    const auto url = status.downloadURL ? URL::fromString(*status.downloadURL) : std::nullopt;
    const auto parts = url ? URLParts::parse(url->absoluteString) : std::nullopt;
    if (!parts || !status.releaseSHA256 || !isLowercaseDigest(*status.releaseSHA256) || !status.releaseSize ||
        *status.releaseSize < 1 || *status.releaseSize > maximumSize)
        return refuse("Update metadata is missing or invalid");
    const std::string_view file = lastPathComponent(*parts);
    if (!file.starts_with(UpdateChannel::installerFilePrefix) || !file.ends_with(UpdateChannel::installerSuffix) ||
        file.size() < UpdateChannel::installerFilePrefix.size() + UpdateChannel::installerSuffix.size())
        return refuse("Unexpected installer URL");
    const std::string version(file.substr(UpdateChannel::installerFilePrefix.size(),
                                          file.size() - UpdateChannel::installerFilePrefix.size() - UpdateChannel::installerSuffix.size()));
    const auto parsed = parseReleaseVersion(version);
    if (!parsed || parsed->candidate ||
        *status.downloadURL != UpdateChannel::installerURLPrefix() + version + std::string(UpdateChannel::installerSuffix))
        return refuse("Installer must be a production release from " + UpdateService::downloadPage());
    if (!isVersionOlderThan(appVersion, version)) return std::optional<UpdateRelease>{};
    return UpdateRelease{version, *url, *status.releaseSHA256, *status.releaseSize};
}

std::expected<UpdateRelease, UpdateFailure> UpdateRelease::newerRelease(std::string_view envelope, std::string_view publicKey,
                                                                         std::string_view appVersion, Date now, const UpdateChannel& channel) {
    auto status = freshStatus(envelope, publicKey, now);
    if (!status) return std::unexpected(status.error());
    auto release = make(*status, appVersion, channel);
    if (!release) return std::unexpected(release.error());
    if (!*release) return std::unexpected(UpdateError::invalid("Installer must be a newer release from " + UpdateService::host()));
    return std::move(**release);
}

std::expected<void, UpdateFailure> UpdateRelease::verifyInstaller(const std::filesystem::path& path) const {
    const UpdateError notRegular = UpdateError::invalid("Installer is not a regular file");
    auto file = RegularFile::open(path);
    if (!file) {
        const auto& error = file.error();
        if (error.step == RegularFile::OpenError::Step::notRegular || error.errnoValue == ELOOP) return std::unexpected(notRegular);
        return std::unexpected(SystemFailure{"errno", error.errnoValue});
    }
    if (auto quarantine = requireNoQuarantine(path); !quarantine) return std::unexpected(quarantine.error());
    const UpdateError sizeMismatch = UpdateError::invalid("Installer size mismatch");
    SHA256Hasher hasher;
    std::vector<char> buffer(chunkBytes);
    uint64_t total = 0;
    while (true) {
        auto count = file->readInto(total, buffer.data(), buffer.size());
        if (!count) return std::unexpected(SystemFailure{"errno", count.error()});
        if (*count == 0) break;
        if (total + *count > static_cast<uint64_t>(size)) return std::unexpected(sizeMismatch);
        hasher.update(std::string_view(buffer.data(), *count));
        total += *count;
    }
    if (total != static_cast<uint64_t>(size)) return std::unexpected(sizeMismatch);
    const auto digest = hasher.finish();
    if (!digest) return std::unexpected(SystemFailure{"crypto", 0});
    if (lowercaseHex(*digest) != sha256) return std::unexpected(UpdateError::invalid("Installer SHA-256 mismatch"));
    return {};
}

std::expected<void, UpdateError> UpdateRelease::requireNoQuarantine(const std::filesystem::path&) { return {}; }

std::expected<void, UpdateError> UpdateRelease::checkAppIdentity(const std::optional<std::string>& bundleIdentifier,
                                                                 const std::optional<std::string>& version, std::string_view expectedVersion,
                                                                 const UpdateChannel& channel) {
    if (!bundleIdentifier || *bundleIdentifier != channel.bundleIdentifier || !version || *version != expectedVersion)
        return refuse("Unexpected app identifier or version");
    return {};
}

}  // namespace vazadar
