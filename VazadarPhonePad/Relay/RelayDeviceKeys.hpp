#pragma once
// The Mac's two long-lived relay keys: the X25519 key whose public half is every route's
// mxPub, and the Ed25519 key that signs requests to the relay. Each is stored as its 32-byte
// raw private key.
#include <expected>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPhonePad/Relay/RelayKeyStorage.hpp"
#include "VazadarPhonePad/Relay/RelaySigningKeyPair.hpp"
#include "VazadarPhonePad/Relay/RelayStaticKeyPair.hpp"

namespace vazadar {

struct RelayDeviceKeys {
    static constexpr std::string_view mxAccount = "mx.x25519.priv";
    static constexpr std::string_view macEdAccount = "mac_ed.ed25519.priv";

    RelayStaticKeyPair mx;
    RelaySigningKeyPair macEd;

    // Loads each key, or makes and stores it when nothing is stored: mx first, then macEd.
    // Storage errors pass through; a stored key of the wrong length is invalidKeyLength and
    // stays as it is. A failure on macEd keeps a new mx stored, and the next call loads it.
    static std::expected<RelayDeviceKeys, RelayCoreError> loadOrCreate(RelayKeyStorage& storage);
    // Makes both keys fresh and stores them without reading (mx first); a store error leaves
    // what was already written.
    static std::expected<RelayDeviceKeys, RelayCoreError> generate(RelayKeyStorage& storage);
};

}  // namespace vazadar
