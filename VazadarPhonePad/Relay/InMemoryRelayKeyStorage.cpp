#include "VazadarPhonePad/Relay/InMemoryRelayKeyStorage.hpp"

namespace vazadar {

std::expected<std::optional<SecretBytes>, RelayCoreError> InMemoryRelayKeyStorage::load(std::string_view name) {
    std::lock_guard guard(lock_);
    auto found = items_.find(name);
    if (found == items_.end()) return std::optional<SecretBytes>{};
    return std::optional<SecretBytes>(SecretBytes(found->second.view()));
}

std::expected<void, RelayCoreError> InMemoryRelayKeyStorage::store(std::string_view name, std::string_view bytes) {
    std::lock_guard guard(lock_);
    items_.insert_or_assign(std::string(name), SecretBytes(bytes));
    return {};
}

std::expected<void, RelayCoreError> InMemoryRelayKeyStorage::deleteItem(std::string_view name) {
    std::lock_guard guard(lock_);
    if (auto found = items_.find(name); found != items_.end()) items_.erase(found);
    return {};
}

}  // namespace vazadar
