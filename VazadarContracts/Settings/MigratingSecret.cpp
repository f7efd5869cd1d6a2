#include "VazadarContracts/Settings/MigratingSecret.hpp"

#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

KeychainGenericPassword KeychainGenericPassword::item(std::string_view, std::string_view) {
    return KeychainGenericPassword{
        [] { return std::pair<int32_t, std::optional<std::string>>{itemNotFound, std::nullopt}; },
        [] { return itemNotFound; },
    };
}

SecretMigrationLedger::SecretMigrationLedger(std::shared_ptr<PreferencesStore> defaults) : defaults_(std::move(defaults)) {}

std::shared_ptr<SecretMigrationLedger> SecretMigrationLedger::shared() {
    static std::shared_ptr<SecretMigrationLedger> ledger = std::make_shared<SecretMigrationLedger>(PreferencesStore::standard());
    return ledger;
}

std::string SecretMigrationLedger::key(std::string_view name) { return "vazadar.secrets.migrated." + std::string(name); }

bool SecretMigrationLedger::isMigrated(std::string_view name) const { return defaults_->boolean(key(name)).value_or(false); }

void SecretMigrationLedger::markMigrated(std::string_view name) const { defaults_->set(key(name), true); }

std::optional<int32_t> SecretMigrationLedger::deniedStatus(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = denied_.find(name);
    if (it == denied_.end()) return std::nullopt;
    return it->second;
}

void SecretMigrationLedger::rememberDenied(std::string_view name, int32_t status) {
    std::lock_guard lock(mutex_);
    denied_[std::string(name)] = status;
}

std::expected<std::optional<std::string>, MigratingSecretError> MigratingSecret::read() const {
    auto stored = files->read(name);
    if (!stored) return std::unexpected(MigratingSecretError::file(stored.error()));
    if (*stored) return *stored;
    if (!legacy) return std::optional<std::string>{};
    if (ledger->isMigrated(name)) return std::optional<std::string>{};
    if (auto status = ledger->deniedStatus(name)) return std::unexpected(MigratingSecretError::denied(*status));

    auto [status, bytes] = legacy->read();
    if (status == KeychainGenericPassword::itemNotFound) {
        ledger->markMigrated(name);
        return std::optional<std::string>{};
    }
    if (status == KeychainGenericPassword::success && bytes) {
        if (auto written = files->write(*bytes, name); !written) return std::unexpected(MigratingSecretError::file(written.error()));
        ledger->markMigrated(name);
        (void)legacy->remove();
        return std::optional<std::string>(std::move(*bytes));
    }
    ledger->rememberDenied(name, status);
    return std::unexpected(MigratingSecretError::denied(status));
}

std::expected<void, FileSecretStoreError> MigratingSecret::write(std::string_view bytes) const {
    if (auto written = files->write(bytes, name); !written) return written;
    ledger->markMigrated(name);
    return {};
}

std::expected<void, FileSecretStoreError> MigratingSecret::remove() const {
    if (auto removed = files->remove(name); !removed) return removed;
    ledger->markMigrated(name);
    return {};
}

std::string describe(const MigratingSecretError& error) {
    if (error.fileStore) return error.fileStore->description();
    const int32_t status = error.keychain ? error.keychain->keychainDenied : 0;
    return "The keychain refused the secret (status " + std::to_string(status) + ").";
}

}  // namespace vazadar
