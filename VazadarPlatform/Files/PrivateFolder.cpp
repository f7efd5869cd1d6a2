#include "VazadarPlatform/Files/PrivateFolder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"

namespace vazadar {

std::expected<UniqueFD, std::string> openPrivateFolder(const std::filesystem::path& dir) {
    std::filesystem::path current;
    for (const auto& part : dir) {
        current /= part;
        if (current.empty() || current == current.root_path()) continue;
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST)
            return std::unexpected("The folder " + current.string() + " could not be created: " + std::strerror(errno) + ".");
    }
    auto folder = openFolder(dir, false);
    if (!folder) {
        if (folder.error() == ELOOP) return std::unexpected("The folder " + dir.string() + " is a link; it was left unchanged.");
        if (folder.error() == ENOTDIR) return std::unexpected(dir.string() + " is not a folder; it was left unchanged.");
        return std::unexpected("The folder " + dir.string() + " could not be opened: " + std::strerror(folder.error()) + ".");
    }
    auto status = PathStatus::ofDescriptor(folder->get());
    if (!status) return std::unexpected("The folder " + dir.string() + " could not be inspected: " + std::strerror(status.error()) + ".");
    if (status->owner != ::geteuid()) return std::unexpected("The folder " + dir.string() + " belongs to another user; it was left unchanged.");
    if (status->permissions != 0700)
        if (auto changed = changeMode(folder->get(), 0700); !changed)
            return std::unexpected("The folder " + dir.string() + " could not be made private: " + std::strerror(changed.error()) + ".");
    return std::move(*folder);
}

}  // namespace vazadar
