#include "VazadarServiceHost/Program/ServicesInstallLayout.hpp"

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Net/UnixPeerProcess.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

#ifndef VAZADAR_PROJECT_VERSION
#define VAZADAR_PROJECT_VERSION "0.2.12"
#endif

namespace vazadar::ServicesInstallLayout {

namespace fs = std::filesystem;

std::optional<fs::path> prefix(const fs::path& executable) {
    auto installed = AppPaths::helperInstallPrefix(executable);
    if (!installed) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(*installed / "bin" / "vazadar", ec)) return std::nullopt;
    return installed;
}

std::string productVersion(const fs::path& executable) {
    return prefix(executable) ? VAZADAR_PROJECT_VERSION : fallbackProductVersion;
}

std::function<bool(int fd)> nativePeerCheck(const fs::path& installPrefix) {
    const fs::path bin = installPrefix / "bin";
    auto realBin = resolvedRealPath(bin.c_str());
    const std::string folder = (realBin ? *realBin : bin.string()) + "/";
    return [folder](int fd) {
        auto pid = unixPeerProcessID(fd);
        if (!pid || *pid < 1) return false;
        auto path = processExecutablePath(*pid);
        if (!path) return false;
        auto real = resolvedRealPath(path->c_str());
        return real && real->starts_with(folder);
    };
}

}  // namespace vazadar::ServicesInstallLayout
