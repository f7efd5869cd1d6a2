#pragma once
// A phone at the far end of a relay route, for tests: its own X25519 and Ed25519 keys, and
// its own reading of the envelope format, built straight on the crypto primitives (not on the
// Mac's relay code), so a fault the Mac's sealing and opening share cannot hide. It opens
// Mac-to-phone envelopes, answers a Mac message to the ephemeral key it carried, and starts
// messages of its own.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Crypto/X25519Key.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar::testing {

class RelayTestPhone {
public:
    // Fresh keys.
    RelayTestPhone();
    // Fixed keys, from 32-byte raw private keys.
    RelayTestPhone(std::string_view x25519Private, std::string_view ed25519Private);

    // The phone's static X25519 public key (the route's pxPub) and Ed25519 public key.
    const std::string& pxPub() const { return agreement_.publicKey(); }
    const std::string& edPub() const { return signing_.publicKey(); }
    std::string sign(std::string_view message) const;

    struct Opened {
        std::string plaintext;
        JSON object;  // null when the plaintext is no JSON object
        std::string eid;
        std::string ca;
        std::string ep;  // the Mac's ephemeral: what an answer names as "pe"
        int64_t exp = 0;
        int64_t sz = 0;
    };
    // Opens an envelope the Mac sealed for this phone on `routeId`; the error says which step
    // refused it.
    std::expected<Opened, std::string> open(std::string_view wireJSON, std::string_view routeId, std::string_view mxPub) const;

    // The fields a sealed message may fix; the rest are random.
    struct Fixed {
        std::optional<std::string> ephemeralPrivate;
        std::optional<std::string> eid;
        std::optional<std::string> nonce;
        // The padded plaintext as sent, for envelopes a correct sender never makes.
        std::optional<std::string> padded;
    };
    // The envelope's wire JSON: the answer to the Mac message whose ephemeral was `requestEp`,
    // or a message the phone starts.
    std::string sealAnswer(std::string_view routeId, std::string_view mxPub, std::string_view ca, std::string_view requestEp,
                           std::string_view plaintext, int64_t exp, const Fixed& fixed = {}) const;
    std::string sealInitiated(std::string_view routeId, std::string_view mxPub, std::string_view ca, std::string_view plaintext, int64_t exp,
                              const Fixed& fixed = {}) const;

    // `object` with "v" 2 and the phone's next send counter ("ctr", from 1), as compact JSON
    // with sorted keys.
    std::string message(JSON object);

private:
    std::string seal(uint8_t direction, std::string_view routeId, std::string_view mxPub, std::string_view ca,
                     std::optional<std::string_view> pe, std::string_view plaintext, int64_t exp, const Fixed& fixed) const;

    X25519Key agreement_;
    Ed25519Key signing_;
    uint64_t nextCounter_ = 1;
};

}  // namespace vazadar::testing
