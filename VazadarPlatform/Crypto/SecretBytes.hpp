#pragma once
// A heap buffer for key material: wiped (OPENSSL_cleanse) when erased or destroyed, moved but
// never copied, and never printed.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <span>
#include <string_view>

namespace vazadar {

class SecretBytes {
public:
    SecretBytes() = default;
    // `size` zero bytes.
    explicit SecretBytes(size_t size);
    // A copy of `bytes`.
    explicit SecretBytes(std::string_view bytes);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    // Wipes and frees the bytes; the buffer is empty afterwards.
    void erase();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    unsigned char* data() { return data_.get(); }
    const unsigned char* data() const { return data_.get(); }
    std::span<const unsigned char> span() const { return {data_.get(), size_}; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }

    // Constant-time comparison of the contents.
    friend bool operator==(const SecretBytes& a, const SecretBytes& b);

private:
    std::unique_ptr<unsigned char[]> data_;
    size_t size_ = 0;
};

// Writes "(<redacted>)", never the bytes.
std::ostream& operator<<(std::ostream& out, const SecretBytes& secret);

}  // namespace vazadar
