#pragma once
// A one-use X25519 key, shared by reference. Its private half lives in one wiped buffer
// guarded by the key's lock; agreements read it under that lock, so an erasure on another
// thread never frees it mid-read. Erasing is the only change: the public key stays, and an
// erased key agrees to nothing (ephemeralKeyErased). The destructor erases too.
#include <expected>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"
#include "VazadarPlatform/Crypto/X25519Key.hpp"

namespace vazadar {

class RelayEphemeralKey {
public:
    template <class T>
    using Result = std::expected<T, RelayCoreError>;

    // A fresh key; randomGenerationFailed when the generator fails.
    static Result<std::shared_ptr<RelayEphemeralKey>> make();
    // A copy of a 32-byte private key, else invalidKeyLength.
    static Result<std::shared_ptr<RelayEphemeralKey>> fromRawRepresentation(std::string_view raw);

    // Made only by the factories above.
    class Construction {
        friend class RelayEphemeralKey;
        Construction() = default;
    };
    RelayEphemeralKey(Construction, SecretBytes raw, std::string publicKeyRaw)
        : rawBuffer_(std::move(raw)), publicKeyRaw_(std::move(publicKeyRaw)) {}
    RelayEphemeralKey(const RelayEphemeralKey&) = delete;
    RelayEphemeralKey& operator=(const RelayEphemeralKey&) = delete;
    ~RelayEphemeralKey();

    // The 32-byte raw public key, kept after erasure.
    const std::string& publicKeyRaw() const { return publicKeyRaw_; }
    bool isErased() const;
    // Wipes and frees the private key; later calls do nothing.
    void erase();

    // The agreement with a peer's raw public key; the key stays live. invalidKeyLength for a
    // peer key that is not 32 bytes (checked first), then ephemeralKeyErased, lowOrderPoint.
    Result<SecretBytes> sharedSecret(std::string_view peerPublicKey) const;
    // The same agreement, after which the key is erased whether it succeeded or not.
    Result<SecretBytes> consumeSharedSecret(std::string_view peerPublicKey);

    // "RelayEphemeralKey(erased: true)" or "...(erased: false)".
    std::string description() const;

private:
    // Keeps the raw private key in the buffer and drops the key object.
    static Result<std::shared_ptr<RelayEphemeralKey>> adopt(std::expected<X25519Key, CryptoError> key);

    mutable std::mutex lock_;
    // Empty once erased.
    SecretBytes rawBuffer_;
    const std::string publicKeyRaw_;
};

std::ostream& operator<<(std::ostream& out, const RelayEphemeralKey& key);

}  // namespace vazadar
