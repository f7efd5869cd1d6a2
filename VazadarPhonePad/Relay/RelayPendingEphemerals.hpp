#pragma once
// Ephemeral keys waiting for a phone's answer, keyed by their public keys. Removals take
// entries out under the table's lock and erase their keys after releasing it; only an entry
// replaced by insert is erased under the table lock (table lock, then the key's lock).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPhonePad/Relay/RelayEphemeralKey.hpp"

namespace vazadar {

class RelayPendingEphemerals {
public:
    struct Entry {
        std::string routeId;  // 16 bytes
        std::string ca;       // 8 bytes, the envelope's collapse token
        std::shared_ptr<RelayEphemeralKey> ephemeral;
        int64_t expiresAtMs = 0;
        bool operator==(const Entry&) const = default;
    };

    RelayPendingEphemerals() = default;
    RelayPendingEphemerals(const RelayPendingEphemerals&) = delete;
    RelayPendingEphemerals& operator=(const RelayPendingEphemerals&) = delete;
    // Erases every key still waiting.
    ~RelayPendingEphemerals();

    // Checks in order: route id 16 bytes (invalidFieldLength("route")), ca 8 bytes
    // (invalidFieldLength("ca")), a live key (ephemeralKeyErased); then stores the entry,
    // erasing the key of an entry it replaces unless that is the same key.
    std::expected<void, RelayCoreError> insert(std::shared_ptr<RelayEphemeralKey> ephemeral, std::string_view routeId, std::string_view ca,
                                               int64_t expiresAtMs);
    size_t count() const;
    // A copy of the entry under `publicKey`.
    std::optional<Entry> entry(std::string_view publicKey) const;
    // Removes the entry and erases its key; false when there was none.
    bool remove(std::string_view publicKey);
    // Removes and erases every entry with expiresAtMs before `nowMs`; how many.
    size_t purgeExpired(int64_t nowMs);
    // Removes and erases every entry of the route; how many.
    size_t removeAll(std::string_view routeId);

private:
    using Table = std::map<std::string, Entry, std::less<>>;
    // Takes the entries `matches` picks out of the table under the lock, then erases them.
    template <class Predicate>
    size_t removeWhere(Predicate matches);

    mutable std::mutex lock_;
    Table entries_;
};

}  // namespace vazadar
