#include "VazadarPhonePad/Relay/RelayDeviceKeys.hpp"

namespace vazadar {

namespace {

// Stores the new key's raw private form under `account`.
template <class Pair>
std::expected<Pair, RelayCoreError> storeNew(RelayKeyStorage& storage, std::string_view account) {
    auto pair = Pair::generate();
    if (!pair) return std::unexpected(pair.error());
    auto raw = pair->rawRepresentation();
    if (!raw) return std::unexpected(raw.error());
    if (auto stored = storage.store(account, raw->view()); !stored) return std::unexpected(stored.error());
    return std::move(*pair);
}

template <class Pair>
std::expected<Pair, RelayCoreError> loadOrStoreNew(RelayKeyStorage& storage, std::string_view account) {
    auto stored = storage.load(account);
    if (!stored) return std::unexpected(stored.error());
    if (*stored) return Pair::fromRawRepresentation((*stored)->view());
    return storeNew<Pair>(storage, account);
}

}  // namespace

std::expected<RelayDeviceKeys, RelayCoreError> RelayDeviceKeys::loadOrCreate(RelayKeyStorage& storage) {
    auto mx = loadOrStoreNew<RelayStaticKeyPair>(storage, mxAccount);
    if (!mx) return std::unexpected(mx.error());
    auto macEd = loadOrStoreNew<RelaySigningKeyPair>(storage, macEdAccount);
    if (!macEd) return std::unexpected(macEd.error());
    return RelayDeviceKeys{std::move(*mx), std::move(*macEd)};
}

std::expected<RelayDeviceKeys, RelayCoreError> RelayDeviceKeys::generate(RelayKeyStorage& storage) {
    auto mx = storeNew<RelayStaticKeyPair>(storage, mxAccount);
    if (!mx) return std::unexpected(mx.error());
    auto macEd = storeNew<RelaySigningKeyPair>(storage, macEdAccount);
    if (!macEd) return std::unexpected(macEd.error());
    return RelayDeviceKeys{std::move(*mx), std::move(*macEd)};
}

}  // namespace vazadar
