#include "VazadarPlatform/Crypto/SecretBytes.hpp"

#include <openssl/crypto.h>

#include <cstring>
#include <ostream>
#include <utility>

#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"

namespace vazadar {

SecretBytes::SecretBytes(size_t size) : data_(size ? std::make_unique<unsigned char[]>(size) : nullptr), size_(size) {}

SecretBytes::SecretBytes(std::string_view bytes) : SecretBytes(bytes.size()) {
    if (size_) std::memcpy(data_.get(), bytes.data(), size_);
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        erase();
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes() { erase(); }

void SecretBytes::erase() {
    if (data_) OPENSSL_cleanse(data_.get(), size_);
    data_.reset();
    size_ = 0;
}

bool operator==(const SecretBytes& a, const SecretBytes& b) { return constantTimeEqual(a.view(), b.view()); }

std::ostream& operator<<(std::ostream& out, const SecretBytes&) { return out << "(<redacted>)"; }

}  // namespace vazadar
