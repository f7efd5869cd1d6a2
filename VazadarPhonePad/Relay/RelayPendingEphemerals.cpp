#include "VazadarPhonePad/Relay/RelayPendingEphemerals.hpp"

#include <vector>

#include "VazadarPhonePad/Relay/RelayConstants.hpp"

namespace vazadar {

RelayPendingEphemerals::~RelayPendingEphemerals() {
    removeWhere([](const Entry&) { return true; });
}

std::expected<void, RelayCoreError> RelayPendingEphemerals::insert(std::shared_ptr<RelayEphemeralKey> ephemeral, std::string_view routeId,
                                                                   std::string_view ca, int64_t expiresAtMs) {
    if (routeId.size() != RelayConstants::routeIdBytes) return std::unexpected(RelayCoreError::invalidFieldLength("route"));
    if (ca.size() != RelayConstants::caBytes) return std::unexpected(RelayCoreError::invalidFieldLength("ca"));
    if (!ephemeral || ephemeral->isErased()) return std::unexpected(RelayCoreError::ephemeralKeyErased());
    const std::string publicKey = ephemeral->publicKeyRaw();
    Entry entry{std::string(routeId), std::string(ca), std::move(ephemeral), expiresAtMs};
    std::lock_guard guard(lock_);
    auto [slot, inserted] = entries_.try_emplace(publicKey, entry);
    if (!inserted) {
        if (slot->second.ephemeral != entry.ephemeral) slot->second.ephemeral->erase();
        slot->second = std::move(entry);
    }
    return {};
}

size_t RelayPendingEphemerals::count() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

std::optional<RelayPendingEphemerals::Entry> RelayPendingEphemerals::entry(std::string_view publicKey) const {
    std::lock_guard guard(lock_);
    auto found = entries_.find(publicKey);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

template <class Predicate>
size_t RelayPendingEphemerals::removeWhere(Predicate matches) {
    std::vector<std::shared_ptr<RelayEphemeralKey>> removed;
    {
        std::lock_guard guard(lock_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (matches(it->second)) {
                removed.push_back(std::move(it->second.ephemeral));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& ephemeral : removed) ephemeral->erase();
    return removed.size();
}

bool RelayPendingEphemerals::remove(std::string_view publicKey) {
    std::shared_ptr<RelayEphemeralKey> removed;
    {
        std::lock_guard guard(lock_);
        auto found = entries_.find(publicKey);
        if (found == entries_.end()) return false;
        removed = std::move(found->second.ephemeral);
        entries_.erase(found);
    }
    removed->erase();
    return true;
}

size_t RelayPendingEphemerals::purgeExpired(int64_t nowMs) {
    return removeWhere([&](const Entry& entry) { return entry.expiresAtMs < nowMs; });
}

size_t RelayPendingEphemerals::removeAll(std::string_view routeId) {
    return removeWhere([&](const Entry& entry) { return entry.routeId == routeId; });
}

}  // namespace vazadar
