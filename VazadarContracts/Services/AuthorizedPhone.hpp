#pragma once
// A phone allowed to connect.
#include <string>

namespace vazadar {

struct AuthorizedPhone {
    std::string id;
    std::string label;
    std::string publicKey;

    bool operator==(const AuthorizedPhone&) const = default;
};

}  // namespace vazadar
