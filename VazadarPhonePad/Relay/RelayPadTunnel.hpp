#pragma once
// The computer's end of one end-to-end encrypted phone pad stream carried through the relay.
// The phone signs an init transcript with its Ed25519 key (naming the certificate fingerprint
// it expects); the computer answers with its pad certificate and an RSA signature over the
// accept transcript. Both sides add an X25519 ephemeral and a 32-byte nonce; the two direction
// keys come from HKDF-SHA256 over the shared secret, salted with the hash of the hand-shake.
// Records are sealed with ChaCha20-Poly1305 under strict per-direction sequence numbers.
//
// Shared by the service's tunnel table and the relay peer's closures; every operation takes
// the tunnel's own lock only for its short critical section.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPhonePad/Relay/RelayPadTunnelError.hpp"
#include "VazadarPhonePad/Wire/PadDecoder.hpp"
#include "VazadarPlatform/Crypto/CryptoError.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"
#include "VazadarPlatform/Crypto/X25519Key.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

class PadIdentity;

class RelayPadTunnel {
public:
    static constexpr std::string_view protocolLabel = "vazadar-tunnel/1";
    static constexpr size_t publicKeyBytes = 32;
    static constexpr size_t nonceBytes = 32;
    static constexpr size_t signatureBytes = 64;
    static constexpr size_t recordNonceBytes = 12;
    static constexpr size_t tagBytes = 16;
    static constexpr size_t maxIdentifierBytes = 256;

    enum class State { awaitingInit, established, closed };
    enum class Direction { macToPhone, phoneToMac };

    // Signs the accept transcript with the computer's identity key; nothing when it cannot.
    using Signer = std::function<std::optional<std::string>(std::string_view)>;

    struct Parameters {
        std::string tunnelId;
        std::string macId;
        std::string macFingerprint;
        std::string phoneId;
        std::string phoneEdPub;
        std::string certificateDER;
        Signer signer;
        // Fixed hand-shake values, for known-answer tests.
        std::optional<X25519Key> injectedMacEph;
        std::optional<std::string> injectedMacNonce;
    };

    // The eight fields of the hand-shake, in transcript order (raw bytes for keys and nonces).
    struct Handshake {
        std::string_view tunnelId;
        std::string_view macId;
        std::string_view macFingerprint;
        std::string_view phoneId;
        std::string_view phoneEp;
        std::string_view macEp;
        std::string_view phoneNonce;
        std::string_view macNonce;
    };

    // The phone's tunnel_init fields: standard base64 of its ephemeral key, nonce and signature.
    struct Init {
        std::string ep;
        std::string nonce;
        std::string sig;
    };

    // What the relay client sends as tunnel_accept; all fields standard base64 but the id.
    struct AcceptPayload {
        std::string tunnelId;
        std::string ep;
        std::string nonce;
        std::string cert;
        std::string sig;
        bool operator==(const AcceptPayload&) const = default;
        JSON jsonObject() const;
    };

    // One sealed record: its sequence number and base64 of ciphertext and tag.
    struct EncryptedRecord {
        uint64_t seq = 0;
        std::string ct;
        bool operator==(const EncryptedRecord&) const = default;
        JSON jsonObject(std::string_view tunnelId) const;
    };

    struct DirectionKeys {
        SecretBytes kM2P;
        SecretBytes kP2M;
    };

    using DeriveError = std::variant<RelayPadTunnelError, RelayCoreError>;
    using SealError = std::variant<RelayPadTunnelError, CryptoError>;
    using ReceiveError = std::variant<RelayPadTunnelError, PadFailure>;

    // Checks, in order: identifiers 1...256 bytes ("identifier"), a 64-character fingerprint and
    // a certificate ("fingerprint"), a 32-byte phone key (invalidKey), a 32-byte injected nonce
    // ("macNonce"). The fingerprint is kept lower-cased.
    static std::expected<std::shared_ptr<RelayPadTunnel>, RelayPadTunnelError> make(Parameters parameters);
    // Fingerprint, certificate and signer from the pad identity; nothing injected.
    static std::expected<std::shared_ptr<RelayPadTunnel>, RelayPadTunnelError> make(std::string tunnelId, std::string macId,
                                                                                    std::string phoneId, std::string phoneEdPub,
                                                                                    const PadIdentity& identity);

    RelayPadTunnel(const RelayPadTunnel&) = delete;
    RelayPadTunnel& operator=(const RelayPadTunnel&) = delete;

    // The accept step: verifies the phone's init, agrees, derives and signs, then installs the
    // keys. Every check runs before the state is looked at; a failure changes nothing.
    std::expected<AcceptPayload, DeriveError> deriveKeys(const Init& init);
    // Seals one record towards the phone. The sequence number is spent even when the
    // encryption then fails.
    std::expected<EncryptedRecord, SealError> seal(std::string_view plaintext);
    // Opens the phone's next record; only a record that opens moves the expected number.
    std::expected<std::string, RelayPadTunnelError> open(uint64_t seq, std::string_view ct);
    // Appends opened bytes to the pad decoder and returns the records they complete.
    std::expected<std::vector<PadRecord>, ReceiveError> feed(std::string_view plaintext);
    // open, then feed.
    std::expected<std::vector<PadRecord>, ReceiveError> receive(uint64_t seq, std::string_view ct);
    // Final; wipes the keys. Any state, any number of times.
    void close();

    State state() const;
    const std::string& tunnelId() const { return tunnelId_; }
    const std::string& macId() const { return macId_; }
    const std::string& macFingerprint() const { return macFingerprint_; }
    const std::string& phoneId() const { return phoneId_; }
    const std::string& phoneEdPub() const { return phoneEdPub_; }

    // ---- byte builders ------------------------------------------------------------------
    // The byte count as 4 big-endian bytes, then the bytes.
    static std::string lengthPrefixed(std::string_view bytes);
    static std::string sequenceBytes(uint64_t seq);
    // Four zero bytes, then the big-endian sequence number.
    static std::string nonce(uint64_t seq);
    static std::string associatedData(Direction direction, std::string_view tunnelId, uint64_t seq);
    static std::string initTranscript(std::string_view tunnelId, std::string_view macId, std::string_view macFingerprint,
                                      std::string_view phoneId, std::string_view phoneEp, std::string_view phoneNonce);
    static std::string acceptTranscript(const Handshake& handshake);
    // SHA-256 of the key transcript: the HKDF salt.
    static std::string keyTranscriptHash(const Handshake& handshake);
    // lowOrderPoint when the secret is not 32 bytes or is all zero.
    static std::expected<DirectionKeys, RelayPadTunnelError> deriveDirectionKeys(const Handshake& handshake,
                                                                                 const SecretBytes& sharedSecret);

private:
    explicit RelayPadTunnel(Parameters parameters);

    const std::string tunnelId_;
    const std::string macId_;
    const std::string macFingerprint_;
    const std::string phoneId_;
    const std::string phoneEdPub_;
    const std::string certificateDER_;
    const Signer signer_;
    const std::optional<X25519Key> injectedMacEph_;
    const std::optional<std::string> injectedMacNonce_;

    mutable std::mutex lock_;
    State state_ = State::awaitingInit;
    DirectionKeys keys_;
    uint64_t txNextSeq_ = 1;
    uint64_t rxExpectedSeq_ = 1;
    PadDecoder decoder_;
};

}  // namespace vazadar
