#pragma once
// Small secrets as owner-only files, one per name, in a folder only the user can enter.
#include <atomic>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

struct FileSecretStoreError {
    enum class Kind { insecure, corrupt, io, invalidName };
    Kind kind = Kind::io;
    std::string detail;

    static FileSecretStoreError insecure(std::string detail) { return {Kind::insecure, std::move(detail)}; }
    static FileSecretStoreError corrupt(std::string detail) { return {Kind::corrupt, std::move(detail)}; }
    static FileSecretStoreError io(std::string detail) { return {Kind::io, std::move(detail)}; }
    static FileSecretStoreError invalidName() { return {Kind::invalidName, {}}; }

    // "Refusing to read secret: <detail>", the detail itself, or "Invalid secret name".
    std::string description() const;
    bool operator==(const FileSecretStoreError&) const = default;
};

class FileSecretStore {
public:
    static constexpr size_t maximumFileBytes = 1024 * 1024;

    // Over <application support>/secrets.
    FileSecretStore();
    explicit FileSecretStore(std::filesystem::path directory);
    FileSecretStore(const FileSecretStore&) = delete;
    FileSecretStore& operator=(const FileSecretStore&) = delete;

    const std::filesystem::path& directory() const { return directory_; }

    // The secret's bytes; nullopt when the folder or the file does not exist.
    std::expected<std::optional<std::string>, FileSecretStoreError> read(std::string_view name) const;
    // Replaces the secret atomically (temp file, fsync, rename, folder fsync).
    std::expected<void, FileSecretStoreError> write(std::string_view bytes, std::string_view name) const;
    // A missing secret is no error.
    std::expected<void, FileSecretStoreError> remove(std::string_view name) const;
    // Whether anything is at the secret's path (links not followed); false for an invalid name.
    bool exists(std::string_view name) const;
    // The path of the secret's file.
    std::expected<std::string, FileSecretStoreError> fileURL(std::string_view name) const;
    // Creates the folder (0700) or repairs its mode.
    std::expected<void, FileSecretStoreError> ensureDirectory() const;

    // 1 to 128 of [A-Za-z0-9._-], starting with a letter or digit, no "..".
    static bool isValidName(std::string_view name);

private:
    void sweepOnce(int folder) const;
    std::expected<UniqueFD, FileSecretStoreError> openEnsuredDirectory() const;

    std::filesystem::path directory_;
    mutable std::mutex mutex_;
    mutable std::atomic<bool> swept_{false};
};

}  // namespace vazadar
