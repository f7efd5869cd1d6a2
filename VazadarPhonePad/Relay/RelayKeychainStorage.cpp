#include "VazadarPhonePad/Relay/RelayKeychainStorage.hpp"

#include "VazadarPlatform/Files/AppPaths.hpp"

namespace vazadar {

namespace {

RelayCoreError keychainError(const FileSecretStoreError& error) {
    switch (error.kind) {
        case FileSecretStoreError::Kind::insecure: return RelayCoreError::keychainError(RelayKeychainStorage::statusInsecure);
        case FileSecretStoreError::Kind::corrupt: return RelayCoreError::keychainError(RelayKeychainStorage::statusNotStoredItem);
        case FileSecretStoreError::Kind::invalidName: return RelayCoreError::keychainError(RelayKeychainStorage::statusInvalidName);
        case FileSecretStoreError::Kind::io: break;
    }
    return RelayCoreError::keychainError(RelayKeychainStorage::statusIO);
}

}  // namespace

RelayKeychainStorage::RelayKeychainStorage(std::string service, std::optional<std::string> accessGroup)
    : service_(std::move(service)), accessGroup_(std::move(accessGroup)), files_(folder(service_)) {}

std::shared_ptr<RelayKeyStorage> RelayKeychainStorage::applicationStorage(std::shared_ptr<RelayKeyStorage> supplied) {
    if (supplied) return supplied;
    return std::make_shared<RelayKeychainStorage>(std::string(defaultService));
}

std::filesystem::path RelayKeychainStorage::folder(std::string_view service) { return AppPaths::applicationSupport() / "Keychain" / service; }

std::expected<std::optional<SecretBytes>, RelayCoreError> RelayKeychainStorage::load(std::string_view name) {
    if (!FileSecretStore::isValidName(service_)) return std::unexpected(RelayCoreError::keychainError(statusInvalidName));
    auto bytes = files_.read(name);
    if (!bytes) return std::unexpected(keychainError(bytes.error()));
    if (!*bytes) return std::optional<SecretBytes>{};
    return std::optional<SecretBytes>(SecretBytes(**bytes));
}

std::expected<void, RelayCoreError> RelayKeychainStorage::store(std::string_view name, std::string_view bytes) {
    if (!FileSecretStore::isValidName(service_)) return std::unexpected(RelayCoreError::keychainError(statusInvalidName));
    if (auto written = files_.write(bytes, name); !written) return std::unexpected(keychainError(written.error()));
    return {};
}

std::expected<void, RelayCoreError> RelayKeychainStorage::deleteItem(std::string_view name) {
    if (!FileSecretStore::isValidName(service_)) return std::unexpected(RelayCoreError::keychainError(statusInvalidName));
    if (auto removed = files_.remove(name); !removed) return std::unexpected(keychainError(removed.error()));
    return {};
}

}  // namespace vazadar
