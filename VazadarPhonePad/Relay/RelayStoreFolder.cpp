#include "VazadarPhonePad/Relay/RelayStoreFolder.hpp"

#include <cerrno>
#include <system_error>

#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/PrivateFolder.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::string systemText(int error) { return std::generic_category().message(error); }

std::string withErrno(std::string_view step, int error) { return std::string(step) + " (errno=" + std::to_string(error) + ")"; }

std::expected<std::optional<std::string>, std::string> readOpened(std::expected<RegularFile, RegularFile::OpenError> file,
                                                                  const fs::path& path) {
    const std::string failed = "read failed: ";
    if (!file) {
        const int error = file.error().errnoValue;
        switch (file.error().step) {
            case RegularFile::OpenError::Step::open:
                if (error == ENOENT) return std::optional<std::string>{};
                if (error == ELOOP) return std::unexpected(failed + path.string() + " is a symbolic link");
                return std::unexpected(failed + path.string() + ": " + systemText(error));
            case RegularFile::OpenError::Step::stat: return std::unexpected(failed + path.string() + ": " + systemText(error));
            case RegularFile::OpenError::Step::notRegular: return std::unexpected(failed + path.string() + " is not a regular file");
        }
    }
    if (file->owner() != effectiveUserID()) return std::unexpected(failed + path.string() + " belongs to another user");
    auto bytes = file->readAll(RelayStoreFolder::maximumFileBytes);
    if (!bytes) {
        if (bytes.error() == EFBIG) return std::unexpected(failed + path.string() + " is too large");
        return std::unexpected(failed + path.string() + ": " + systemText(bytes.error()));
    }
    return std::optional<std::string>(std::move(*bytes));
}

}  // namespace

std::expected<RelayStoreFolder, std::string> RelayStoreFolder::prepare(const fs::path& directory) {
    auto folder = openPrivateFolder(directory);
    if (!folder) return std::unexpected("directory setup failed: " + folder.error());
    return RelayStoreFolder(std::move(*folder), directory);
}

std::expected<std::optional<std::string>, std::string> RelayStoreFolder::read(const std::string& name) const {
    return readOpened(RegularFile::openAt(folder_.get(), name), path_ / name);
}

std::expected<std::optional<std::string>, std::string> RelayStoreFolder::readFile(const fs::path& file) {
    return readOpened(RegularFile::open(file), file);
}

std::expected<ExclusiveFileLock, std::string> RelayStoreFolder::lockExclusively(const std::string& name) const {
    auto lock = ExclusiveFileLock::acquire(folder_.get(), name, 0600);
    if (lock) return std::move(*lock);
    const bool opening = lock.error().step == ExclusiveFileLock::Failure::Step::open;
    return std::unexpected(withErrno(opening ? "open lock file failed" : "flock failed", lock.error().errnoValue));
}

std::expected<void, std::string> RelayStoreFolder::replace(const std::string& name, std::string_view bytes) const {
    WriteOptions options{.mode = 0600, .fsync = true, .temporaryName = "." + name + ".tmp." + randomUUIDText()};
    auto written = writeFileAtomicallyAt(folder_.get(), name, bytes, std::move(options));
    if (written) return {};
    using Step = AtomicWriteError::Step;
    std::string_view step;
    switch (written.error().step) {
        case Step::create: step = "open temp file failed"; break;
        case Step::changeMode: step = "fchmod failed"; break;
        case Step::write: step = "write failed"; break;
        case Step::sync: step = "fsync failed"; break;
        case Step::close: step = "close failed"; break;
        case Step::rename: step = "atomic rename failed"; break;
    }
    return std::unexpected(withErrno(step, written.error().errnoValue));
}

}  // namespace vazadar
