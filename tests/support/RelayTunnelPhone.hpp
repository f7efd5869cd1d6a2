#pragma once
// A phone opening a relay pad tunnel, for tests: its own Ed25519 identity key, a fresh X25519
// ephemeral and nonce per hand-shake, and its own reading of the tunnel transcripts and record
// format, built on the crypto primitives and OpenSSL (not on the computer's tunnel code). It
// signs the init, checks the accept's certificate against the fingerprint it expects and the
// RSA signature with that certificate's key, then seals records towards the computer and
// opens the computer's records, both with strict sequence numbers.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Crypto/X25519Key.hpp"

namespace vazadar::testing {

class RelayTunnelPhone {
public:
    // Fresh keys.
    RelayTunnelPhone();
    // Fixed keys and nonce, from 32-byte raw values.
    RelayTunnelPhone(std::string_view ed25519Private, std::string_view ephemeralPrivate, std::string_view nonce);

    const std::string& edPub() const { return signing_.publicKey(); }
    const std::string& ephemeralPublic() const { return ephemeral_.publicKey(); }

    // The tunnel_init fields, standard base64.
    struct InitFields {
        std::string ep;
        std::string nonce;
        std::string sig;
    };
    InitFields init(std::string_view tunnelId, std::string_view macId, std::string_view expectedFingerprint, std::string_view phoneId);

    // Checks the computer's tunnel_accept fields and derives the direction keys; the error
    // says which check refused it.
    std::expected<void, std::string> accept(std::string_view ep, std::string_view nonce, std::string_view cert, std::string_view sig);

    // A record towards the computer: the next sequence number, or `seq` as given (which then
    // does not move the phone's own counter).
    struct Record {
        uint64_t seq = 0;
        std::string ct;
    };
    Record seal(std::string_view plaintext, std::optional<uint64_t> seq = std::nullopt);
    // The computer's next record, in strict order.
    std::expected<std::string, std::string> open(uint64_t seq, std::string_view ct);

    // The direction keys once accepted (computer to phone, phone to computer).
    const std::string& keyM2P() const { return kM2P_; }
    const std::string& keyP2M() const { return kP2M_; }

private:
    Ed25519Key signing_;
    X25519Key ephemeral_;
    std::string nonce_;
    std::string tunnelId_;
    std::string macId_;
    std::string fingerprint_;
    std::string phoneId_;
    std::string kM2P_;
    std::string kP2M_;
    uint64_t txNext_ = 1;
    uint64_t rxExpected_ = 1;
};

}  // namespace vazadar::testing
