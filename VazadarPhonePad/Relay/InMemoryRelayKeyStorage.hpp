#pragma once
// Relay key storage in a map of this process, for tests; never fails.
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "VazadarPhonePad/Relay/RelayKeyStorage.hpp"

namespace vazadar {

class InMemoryRelayKeyStorage : public RelayKeyStorage {
public:
    std::expected<std::optional<SecretBytes>, RelayCoreError> load(std::string_view name) override;
    std::expected<void, RelayCoreError> store(std::string_view name, std::string_view bytes) override;
    std::expected<void, RelayCoreError> deleteItem(std::string_view name) override;

private:
    std::mutex lock_;
    std::map<std::string, SecretBytes, std::less<>> items_;
};

}  // namespace vazadar
