#pragma once
// The Ed25519 public key that signs the release feed, as the build carries it.
#include <string_view>

namespace vazadar {

struct ReleasePublicKey {
    ReleasePublicKey() = delete;
    // 44 characters of standard base64; empty when the build carries no key.
    static std::string_view base64();
};

}  // namespace vazadar
