#pragma once
// The one error of the key, key-derivation and cipher primitives.
#include <cstdint>

namespace vazadar {

struct CryptoError {
    enum class Kind {
        invalidLength,           // a key, nonce, tag or output length of the wrong size
        randomGenerationFailed,  // RAND_bytes failed; `status` holds what it returned
        lowOrderPoint,           // an X25519 agreement gave no usable (all-zero) secret
        authenticationFailed,    // a sealed message did not authenticate
        operationFailed,         // OpenSSL refused the operation otherwise
    };
    Kind kind = Kind::operationFailed;
    int32_t status = 0;

    bool operator==(const CryptoError&) const = default;
};

}  // namespace vazadar
