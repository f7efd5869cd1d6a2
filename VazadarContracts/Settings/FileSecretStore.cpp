#include "VazadarContracts/Settings/FileSecretStore.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::string errorText(int e) { return std::strerror(e); }

std::string modeText(uint32_t mode) { return fmt::format("{:04o}", mode & 07777); }

}  // namespace

std::string FileSecretStoreError::description() const {
    switch (kind) {
        case Kind::insecure: return "Refusing to read secret: " + detail;
        case Kind::corrupt:
        case Kind::io: return detail;
        case Kind::invalidName: return "Invalid secret name";
    }
    return detail;
}

FileSecretStore::FileSecretStore() : directory_(AppPaths::applicationSupport() / "secrets") {}
FileSecretStore::FileSecretStore(fs::path directory) : directory_(std::move(directory)) {}

bool FileSecretStore::isValidName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (!alnum(name[0])) return false;
    for (char c : name.substr(1))
        if (!(alnum(c) || c == '.' || c == '_' || c == '-')) return false;
    return name.find("..") == std::string_view::npos;
}

std::expected<std::string, FileSecretStoreError> FileSecretStore::fileURL(std::string_view name) const {
    if (!isValidName(name)) return std::unexpected(FileSecretStoreError::invalidName());
    return (directory_ / (std::string(name) + ".json")).string();
}

bool FileSecretStore::exists(std::string_view name) const {
    auto path = fileURL(name);
    if (!path) return false;
    return PathStatus::of(*path, false).has_value();
}

std::expected<std::optional<std::string>, FileSecretStoreError> FileSecretStore::read(std::string_view name) const {
    auto pathResult = fileURL(name);
    if (!pathResult) return std::unexpected(pathResult.error());
    const std::string& path = *pathResult;
    const std::string folder = directory_.string();
    const std::string fileName = std::string(name) + ".json";

    std::lock_guard lock(mutex_);

    // The folder: opened without following a link, then checked through the descriptor.
    auto dir = openFolder(directory_, false);
    if (!dir) {
        const int e = dir.error();
        if (e == ENOENT) return std::optional<std::string>{};
        auto somethingElse = [&] {
            auto status = PathStatus::of(directory_, false);
            return status && status->kind != PathStatus::Kind::directory;
        };
        if (e == ELOOP || (e == ENOTDIR && somethingElse()))
            return std::unexpected(FileSecretStoreError::insecure(folder + " is not a directory"));
        return std::unexpected(FileSecretStoreError::io("stat " + folder + ": " + errorText(e)));
    }
    auto dst = PathStatus::ofDescriptor(dir->get());
    if (!dst) return std::unexpected(FileSecretStoreError::io("stat " + folder + ": " + errorText(dst.error())));
    if (dst->kind != PathStatus::Kind::directory) return std::unexpected(FileSecretStoreError::insecure(folder + " is not a directory"));
    if (dst->owner != effectiveUserID()) return std::unexpected(FileSecretStoreError::insecure(folder + " is not owned by this user"));
    if (dst->permissions != 0700)
        return std::unexpected(FileSecretStoreError::insecure(folder + " has mode " + modeText(dst->permissions) + ", expected 0700"));
    sweepOnce(dir->get());

    // The file: never through a link, never blocking on a FIFO.
    auto file = RegularFile::openAt(dir->get(), fileName);
    if (!file) {
        const int e = file.error().errnoValue;
        switch (file.error().step) {
            case RegularFile::OpenError::Step::open:
                if (e == ENOENT) return std::optional<std::string>{};
                if (e == ELOOP) return std::unexpected(FileSecretStoreError::insecure(path + " is a symbolic link"));
                return std::unexpected(FileSecretStoreError::io("open " + path + ": " + errorText(e)));
            case RegularFile::OpenError::Step::stat: return std::unexpected(FileSecretStoreError::io("stat " + path + ": " + errorText(e)));
            case RegularFile::OpenError::Step::notRegular:
                return std::unexpected(FileSecretStoreError::insecure(path + " is not a regular file"));
        }
    }
    if (file->owner() != effectiveUserID()) return std::unexpected(FileSecretStoreError::insecure(path + " is not owned by this user"));
    if ((file->revision().mode & 07777) != 0600)
        return std::unexpected(FileSecretStoreError::insecure(path + " has mode " + modeText(file->revision().mode) + ", expected 0600"));
    const int64_t size = file->revision().size;
    if (size < 0 || static_cast<uint64_t>(size) > maximumFileBytes) return std::unexpected(FileSecretStoreError::corrupt(path + " is too large"));

    auto bytes = file->read(0, static_cast<size_t>(size));
    if (!bytes) return std::unexpected(FileSecretStoreError::io("read " + path + ": " + errorText(bytes.error())));
    if (bytes->size() != static_cast<size_t>(size)) return std::unexpected(FileSecretStoreError::io("read " + path + ": short read"));

    const auto notSecret = FileSecretStoreError::corrupt(path + " is not a secret file");
    auto tree = parseJSON(*bytes);
    if (!tree || !tree->is_object()) return std::unexpected(notSecret);
    JSONIn in(*tree);
    auto version = in.decode<int64_t>("v");
    auto value = in.decode<std::string>("value");
    if (!version || !value) return std::unexpected(notSecret);
    if (*version != 1) return std::unexpected(FileSecretStoreError::corrupt(path + " has unsupported version " + std::to_string(*version)));
    auto decoded = base64Decode(*value);
    if (!decoded) return std::unexpected(notSecret);
    return std::optional<std::string>(std::move(*decoded));
}

std::expected<UniqueFD, FileSecretStoreError> FileSecretStore::openEnsuredDirectory() const {
    const std::string folder = directory_.string();
    const fs::path parent = directory_.parent_path();
    std::error_code ec;
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) return std::unexpected(FileSecretStoreError::io("create " + parent.string() + ": " + ec.message()));
    }
    if (auto made = makeFolder(directory_, 0700); !made && made.error() != EEXIST)
        return std::unexpected(FileSecretStoreError::io("create " + folder + ": " + errorText(made.error())));

    const auto notOurs = FileSecretStoreError::insecure(folder + " is not a directory owned by this user");
    auto dir = openFolder(directory_, false);
    if (!dir) {
        const int e = dir.error();
        if (e == ELOOP || e == ENOTDIR) return std::unexpected(notOurs);
        return std::unexpected(FileSecretStoreError::io("stat " + folder + ": " + errorText(e)));
    }
    auto st = PathStatus::ofDescriptor(dir->get());
    if (!st) return std::unexpected(FileSecretStoreError::io("stat " + folder + ": " + errorText(st.error())));
    if (st->kind != PathStatus::Kind::directory || st->owner != effectiveUserID()) return std::unexpected(notOurs);
    if (st->permissions != 0700)
        if (auto changed = changeMode(dir->get(), 0700); !changed)
            return std::unexpected(FileSecretStoreError::io("chmod " + folder + ": " + errorText(changed.error())));
    sweepOnce(dir->get());
    return std::move(*dir);
}

// Temp files of writes that were killed midway each hold a full copy of a secret: the first
// time the store opens its folder they go (only ours, of writers that are gone).
void FileSecretStore::sweepOnce(int folder) const {
    if (!swept_.exchange(true)) removeStaleTemporaryFiles(folder);
}

std::expected<void, FileSecretStoreError> FileSecretStore::ensureDirectory() const {
    auto dir = openEnsuredDirectory();
    if (!dir) return std::unexpected(dir.error());
    return {};
}

std::expected<void, FileSecretStoreError> FileSecretStore::write(std::string_view bytes, std::string_view name) const {
    auto pathResult = fileURL(name);
    if (!pathResult) return std::unexpected(pathResult.error());
    const std::string& path = *pathResult;
    const std::string fileName = std::string(name) + ".json";
    auto document = encodeJSON(JSON{{"v", 1}, {"value", base64Encode(bytes)}});
    if (!document) return std::unexpected(FileSecretStoreError::io("write " + path + ": " + document.error().description));

    std::lock_guard lock(mutex_);
    auto dir = openEnsuredDirectory();
    if (!dir) return std::unexpected(dir.error());

    if (auto st = PathStatus::ofEntry(dir->get(), fileName); st && st->kind != PathStatus::Kind::regular)
        return std::unexpected(FileSecretStoreError::insecure(path + " exists and is not a regular file"));

    auto written = writeFileAtomicallyAt(dir->get(), fileName, *document, WriteOptions{0600, true});
    if (!written) {
        const auto& e = written.error();
        if (e.creatingTemporary())
            return std::unexpected(FileSecretStoreError::io("create " + (directory_ / e.temporaryName).string() + ": " + errorText(e.errnoValue)));
        return std::unexpected(FileSecretStoreError::io("write " + path + ": " + (e.errnoValue != 0 ? errorText(e.errnoValue) : "short write")));
    }
    return {};
}

std::expected<void, FileSecretStoreError> FileSecretStore::remove(std::string_view name) const {
    auto pathResult = fileURL(name);
    if (!pathResult) return std::unexpected(pathResult.error());
    const std::string& path = *pathResult;
    const std::string fileName = std::string(name) + ".json";

    std::lock_guard lock(mutex_);
    auto dir = openFolder(directory_, false);
    if (!dir) {
        const int e = dir.error();
        if (e == ENOENT || e == ENOTDIR) return {};
        return std::unexpected(FileSecretStoreError::io("remove " + path + ": " + errorText(e)));
    }
    if (auto removed = removeEntry(dir->get(), fileName); !removed) {
        const int e = removed.error();
        if (e != ENOENT && e != ENOTDIR) return std::unexpected(FileSecretStoreError::io("remove " + path + ": " + errorText(e)));
    }
    syncFolder(dir->get());
    return {};
}

}  // namespace vazadar
