#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Net/URLParts.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "VazadarUpdates/Channel/UpdateService.hpp"
#include "VazadarUpdates/Status/BetaStatusDocument.hpp"
#include "VazadarUpdates/Status/ReleaseVersion.hpp"

namespace vazadar {

std::optional<BetaUpdateNotice> BetaUpdateNotice::make(const BetaStatusDocument& document, std::string_view currentVersion) {
    if (document.state != BetaServerState::active || !document.downloadURL) return std::nullopt;
    const auto running = versionComponents(currentVersion);
    if (running.empty() || running.front() != 0) return std::nullopt;
    const auto parts = URLParts::parse(*document.downloadURL);
    if (!parts || parts->path.empty() || parts->path.back() == '/') return std::nullopt;
    const std::string_view file = std::string_view(parts->path).substr(parts->path.rfind('/') + 1);
    const auto prefix = UpdateChannel::installerFilePrefix;
    const auto suffix = UpdateChannel::installerSuffix;
    if (!file.starts_with(prefix) || !file.ends_with(suffix) || file.size() <= prefix.size() + suffix.size()) return std::nullopt;
    const std::string version(file.substr(prefix.size(), file.size() - prefix.size() - suffix.size()));
    if (!parseReleaseVersion(version)) return std::nullopt;
    if (compareVersionComponents(versionComponents(version), running) <= 0) return std::nullopt;
    std::optional<std::string> message;
    if (document.message) {
        const auto text = unicode::trimWhitespaceAndNewlines(*document.message);
        if (!text.empty()) message = std::string(text);
    }
    return BetaUpdateNotice{version, "https://" + UpdateService::downloadPage(), message};
}

}  // namespace vazadar
