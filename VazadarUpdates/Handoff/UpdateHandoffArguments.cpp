#include "VazadarUpdates/Handoff/UpdateHandoffArguments.hpp"

#include <charconv>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"

namespace vazadar {

namespace {

std::optional<int32_t> parsePID(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 2) return std::nullopt;
    return value;
}

}  // namespace

std::optional<UpdateHandoffArguments> UpdateHandoffArguments::parse(const std::vector<std::string>& e) {
    if (e.size() != entryCount) return std::nullopt;
    const auto pid = parsePID(e[1]);
    const auto identity = base64Decode(e[7]);
    if (!pid || !identity) return std::nullopt;
    return UpdateHandoffArguments{e[0], *pid, e[2], e[3], e[4], e[5], e[6], *identity, e[8], e[9]};
}

std::vector<std::string> UpdateHandoffArguments::entries() const {
    return {helper.string(),   std::to_string(applicationPID), candidate.string(),  installed.string(),
            version,           mountPoint.string(),            launchAcknowledgement.string(), base64Encode(identity),
            snapshot.string(), quitAcknowledgement.string()};
}

bool UpdateHandoffArguments::pathsAreValid(const std::filesystem::path& installedAppPath) const {
    const auto cache = cacheFolder();
    const auto directlyIn = [&](const std::filesystem::path& path) { return path.parent_path() == cache && !path.filename().empty(); };
    return installed == installedAppPath && directlyIn(launchAcknowledgement) && directlyIn(mountPoint) && directlyIn(quitAcknowledgement) &&
           quitAcknowledgement.filename().string().starts_with("released-") && UpdateWorkspace::isLinkFree(quitAcknowledgement);
}

}  // namespace vazadar
