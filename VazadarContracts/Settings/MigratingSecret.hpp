#pragma once
// A secret in the file store that earlier versions kept as a keychain item: the item is
// looked at once, copied into the file store and deleted.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "VazadarContracts/Settings/FileSecretStore.hpp"

namespace vazadar {

class PreferencesStore;

// The legacy keychain item of a secret: a read giving (status, bytes) and a delete.
struct KeychainGenericPassword {
    static constexpr int32_t success = 0;
    static constexpr int32_t itemNotFound = -25300;

    std::function<std::pair<int32_t, std::optional<std::string>>()> read;
    std::function<int32_t()> remove;

    // The item of a service and account. This platform has no keychain: the item answers
    // "not found", so the migration records that it ran and never asks again.
    static KeychainGenericPassword item(std::string_view service, std::string_view account);
};

struct SecretMigrationError {
    int32_t keychainDenied = 0;  // the keychain's status
    bool operator==(const SecretMigrationError&) const = default;
};

// A file store problem, or a keychain refusal.
struct MigratingSecretError {
    std::optional<FileSecretStoreError> fileStore;
    std::optional<SecretMigrationError> keychain;

    static MigratingSecretError file(FileSecretStoreError e) { return MigratingSecretError{std::move(e), std::nullopt}; }
    static MigratingSecretError denied(int32_t status) { return MigratingSecretError{std::nullopt, SecretMigrationError{status}}; }
    bool operator==(const MigratingSecretError&) const = default;
};

// Migrated flags in the preferences, and the keychain refusals seen in this run.
class SecretMigrationLedger {
public:
    explicit SecretMigrationLedger(std::shared_ptr<PreferencesStore> defaults);
    // Over the process-wide preferences, created on first use.
    static std::shared_ptr<SecretMigrationLedger> shared();

    static std::string key(std::string_view name);  // "vazadar.secrets.migrated." + name
    bool isMigrated(std::string_view name) const;
    void markMigrated(std::string_view name) const;
    std::optional<int32_t> deniedStatus(std::string_view name) const;
    void rememberDenied(std::string_view name, int32_t status);

private:
    std::shared_ptr<PreferencesStore> defaults_;
    mutable std::mutex mutex_;
    std::map<std::string, int32_t, std::less<>> denied_;
};

struct MigratingSecret {
    std::string name;
    std::shared_ptr<FileSecretStore> files;
    std::optional<KeychainGenericPassword> legacy;
    std::shared_ptr<SecretMigrationLedger> ledger;

    std::expected<std::optional<std::string>, MigratingSecretError> read() const;
    std::expected<void, FileSecretStoreError> write(std::string_view bytes) const;
    std::expected<void, FileSecretStoreError> remove() const;
};

// "Refusing to read secret: …", or a sentence naming the keychain status.
std::string describe(const MigratingSecretError& error);

}  // namespace vazadar
