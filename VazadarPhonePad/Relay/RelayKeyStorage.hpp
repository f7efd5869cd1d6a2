#pragma once
// Where the Mac's relay keys are kept: named items of raw bytes.
#include <expected>
#include <optional>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"

namespace vazadar {

class RelayKeyStorage {
public:
    virtual ~RelayKeyStorage() = default;

    // The stored bytes, or nothing when nothing is stored under `name`.
    virtual std::expected<std::optional<SecretBytes>, RelayCoreError> load(std::string_view name) = 0;
    // Creates or replaces the item.
    virtual std::expected<void, RelayCoreError> store(std::string_view name, std::string_view bytes) = 0;
    // Removes the item; a missing item is no error.
    virtual std::expected<void, RelayCoreError> deleteItem(std::string_view name) = 0;
};

}  // namespace vazadar
