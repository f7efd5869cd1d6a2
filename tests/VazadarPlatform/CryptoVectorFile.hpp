#pragma once
// Known-answer blocks from tests/fixtures/crypto: blocks separated by blank lines, one
// "name = value" a line (values lower-case hex unless stated), "#" lines are comments.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar::testing {

class CryptoVector {
public:
    explicit CryptoVector(std::map<std::string, std::string> fields) : fields_(std::move(fields)) {}
    // The value as written; a missing name fails the test and gives "".
    std::string text(std::string_view name) const;
    // The hex value as bytes.
    std::string bytes(std::string_view name) const;
    std::string name() const { return text("case"); }

private:
    std::map<std::string, std::string> fields_;
};

// The blocks of the fixture file `crypto/<fileName>`.
std::vector<CryptoVector> loadCryptoVectors(std::string_view fileName);

// Lower-case hex of bytes, for comparing with the fixtures.
std::string hexOf(std::string_view bytes);

}  // namespace vazadar::testing
