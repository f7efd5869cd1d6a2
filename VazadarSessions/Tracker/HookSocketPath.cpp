#include "VazadarSessions/Tracker/HookSocketPath.hpp"

#include "VazadarPlatform/Files/AppPaths.hpp"

namespace vazadar::HookSocketPath {

std::string resolve(const std::filesystem::path& applicationSupport, const std::filesystem::path& runtimeDirectory) {
    std::string primary = (applicationSupport / "run" / "hooks.sock").string();
    if (!primary.empty() && primary.size() <= maximumBytes) return primary;
    return (runtimeDirectory / "hooks.sock").string();
}

std::string resolve() { return resolve(AppPaths::applicationSupport(), AppPaths::runtimeDirectory()); }

}  // namespace vazadar::HookSocketPath
