#include "Vazadar/VazadarApp/Shell/UpdateAcknowledgement.hpp"

#include <system_error>

#include "Vazadar/VazadarApp/Shell/LaunchMode.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view prefix = "launched-";

bool safeName(const std::string& name) {
    if (name.size() <= prefix.size() || name.size() > 128 || !name.starts_with(prefix)) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

fs::path UpdateAcknowledgement::updatesFolder() { return AppPaths::applicationSupport() / "Updates"; }

std::optional<std::string> UpdateAcknowledgement::acceptedName(const fs::path& path, const fs::path& folder) {
    const auto name = path.filename().string();
    if (!safeName(name)) return std::nullopt;
    std::error_code error;
    const auto resolvedFolder = fs::canonical(folder, error);
    if (error) return std::nullopt;
    const auto resolvedParent = fs::canonical(fs::absolute(path, error).parent_path(), error);
    if (error || resolvedParent != resolvedFolder) return std::nullopt;
    return name;
}

bool UpdateAcknowledgement::write(const fs::path& path, const fs::path& folder) {
    auto name = acceptedName(path, folder);
    if (!name) return false;
    std::error_code error;
    const auto resolved = fs::canonical(folder, error);
    if (error) return false;
    auto opened = openFolder(resolved, false);
    if (!opened) return false;
    return writeFileAtomicallyAt(opened->get(), *name, "launched").has_value();
}

std::optional<fs::path> UpdateAcknowledgement::requested(const std::vector<std::string>& arguments) {
    auto value = optionValue(arguments, "--update-ack");
    if (!value) return std::nullopt;
    return fs::path(*value);
}

}  // namespace vazadar
