#pragma once
// The application's relay key storage: one owner-only file per item in
// <application support>/Keychain/<service> (folder 0700, files 0600, atomic writes). A missing
// item is nothing stored; every other failure to read is an error, never "nothing", so that a
// damaged or replaced key file cannot make the Mac mint new keys and orphan its routes.
// Failures are keychainError with one of the statuses below.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "VazadarContracts/Settings/FileSecretStore.hpp"
#include "VazadarPhonePad/Relay/RelayKeyStorage.hpp"

namespace vazadar {

class RelayKeychainStorage : public RelayKeyStorage {
public:
    // The service of the Mac's relay keys. Never change it: the keys stored under it, and with
    // them every enrolled route, would be lost.
    static constexpr std::string_view defaultService = "com.vazadar.app.relay";

    // keychainError statuses.
    static constexpr int32_t statusIO = -36;                 // the file or folder could not be read or written
    static constexpr int32_t statusInvalidName = -50;        // a service or item name that cannot name a file
    static constexpr int32_t statusInsecure = -25243;        // a link, not a regular file, another user's, loose modes
    static constexpr int32_t statusNotStoredItem = -26275;   // a file that holds no stored item

    explicit RelayKeychainStorage(std::string service, std::optional<std::string> accessGroup = std::nullopt);

    // The storage the application uses: `supplied` when there is one (tests), else this
    // storage under defaultService, from an install and from the build tree alike.
    static std::shared_ptr<RelayKeyStorage> applicationStorage(std::shared_ptr<RelayKeyStorage> supplied = nullptr);

    // <application support>/Keychain/<service>
    static std::filesystem::path folder(std::string_view service);

    const std::string& service() const { return service_; }
    // Kept for callers that name one; items are shared by every group here.
    const std::optional<std::string>& accessGroup() const { return accessGroup_; }

    std::expected<std::optional<SecretBytes>, RelayCoreError> load(std::string_view name) override;
    std::expected<void, RelayCoreError> store(std::string_view name, std::string_view bytes) override;
    std::expected<void, RelayCoreError> deleteItem(std::string_view name) override;

private:
    std::string service_;
    std::optional<std::string> accessGroup_;
    FileSecretStore files_;
};

}  // namespace vazadar
