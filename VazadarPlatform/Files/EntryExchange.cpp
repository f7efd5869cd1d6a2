#include "VazadarPlatform/Files/EntryExchange.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

namespace {

void syncFolder(const std::filesystem::path& folder) {
    UniqueFD fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

std::expected<void, int> exchangeEntries(const std::filesystem::path& first, const std::filesystem::path& second) {
    if (::syscall(SYS_renameat2, AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) != 0)
        return std::unexpected(errno);
    syncFolder(first.parent_path());
    if (second.parent_path() != first.parent_path()) syncFolder(second.parent_path());
    return {};
}

}  // namespace vazadar
