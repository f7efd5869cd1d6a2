#pragma once
// The core script's cryptographic primitives: SHA-256 of a text or of base64 data, Ed25519
// verification and random URL-safe identifiers. Stateless; none of them fails.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vazadar {

class CryptoHost {
public:
    // The most random bytes one identifier takes; larger counts are drawn at this size.
    static constexpr int64_t randomIdMaxBytes = 1024;

    // SHA-256 of the text's UTF-8 bytes as 64 lower-case hex characters.
    std::string sha256Hex(std::string_view text) const;
    // SHA-256 of strictly decoded standard base64; undecodable text hashes as no bytes.
    std::string sha256HexB64(std::string_view base64) const;
    // Public key, message and signature as standard base64; false for anything invalid.
    bool verifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature) const;
    // `byteCount` fresh random bytes as unpadded URL-safe base64 (negative counts as 0, more
    // than randomIdMaxBytes as randomIdMaxBytes). Stops the process if the generator fails.
    std::string randomIdB64url(int64_t byteCount) const;
};

}  // namespace vazadar
