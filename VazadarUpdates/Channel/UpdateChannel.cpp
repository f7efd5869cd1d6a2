#include "VazadarUpdates/Channel/UpdateChannel.hpp"

#include "VazadarContracts/Settings/VazadarVariant.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarUpdates/Channel/UpdateService.hpp"

namespace vazadar {

std::string_view UpdateChannel::platformName() {
    static const std::string name = std::string("linux-") + VAZADAR_UPDATE_ARCH;
    return name;
}

std::string UpdateChannel::installerURLPrefix() {
    return "https://" + UpdateService::host() + "/download/" + std::string(platformName()) + "/" + std::string(installerFilePrefix);
}

const UpdateChannel& UpdateChannel::standard() {
    static const UpdateChannel channel{
        Section::standardLinux,
        URL::literal("https://" + UpdateService::host() + "/beta/" + std::string(platformName()) + "/status.json"),
        VazadarVariant::bundleIdentifier(),
        false,
        "Vazadar",
        "vazadar.updates.acceptedEnvelope",
    };
    return channel;
}

std::filesystem::path UpdateChannel::installedAppPath() const {
    static const std::filesystem::path installFolder = AppPaths::applicationSupport() / "Install";
    return installFolder / appBundleName;
}

}  // namespace vazadar
