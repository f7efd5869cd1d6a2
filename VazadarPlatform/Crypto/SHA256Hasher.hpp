#pragma once
// SHA-256 over data that arrives in pieces (large files read in chunks).
#include <optional>
#include <string_view>

#include "VazadarPlatform/Crypto/SHA256.hpp"

struct evp_md_ctx_st;

namespace vazadar {

class SHA256Hasher {
public:
    SHA256Hasher();
    ~SHA256Hasher();
    SHA256Hasher(const SHA256Hasher&) = delete;
    SHA256Hasher& operator=(const SHA256Hasher&) = delete;

    // False once OpenSSL has failed; later calls then do nothing.
    bool update(std::string_view bytes);
    // The digest of everything given; nothing when OpenSSL failed. Call once.
    std::optional<SHA256Digest> finish();

private:
    evp_md_ctx_st* context_ = nullptr;
    bool failed_ = false;
};

}  // namespace vazadar
