#include "VazadarServiceHost/Runtime/CoreBundle.hpp"

#include <system_error>

#include "VazadarPlatform/Files/AppPaths.hpp"

namespace vazadar::CoreBundle {

namespace fs = std::filesystem;

std::expected<fs::path, CoreRuntimeError> locate() { return locate(AppPaths::executable(), AppPaths::resources()); }

std::expected<fs::path, CoreRuntimeError> locate(const fs::path& executable, const fs::path& resources) {
    // An installed helper takes only its own prefix's script.
    const auto prefix = AppPaths::helperInstallPrefix(executable);
    const fs::path script = prefix ? *prefix / "share" / "vazadar" / scriptName : resources / scriptName;
    std::error_code ec;
    if (resources.empty() && !prefix) return std::unexpected(CoreRuntimeError::of(CoreRuntimeError::Kind::bundleResourceMissing));
    if (!fs::is_regular_file(script, ec)) return std::unexpected(CoreRuntimeError::of(CoreRuntimeError::Kind::bundleResourceMissing));
    return script;
}

}  // namespace vazadar::CoreBundle
