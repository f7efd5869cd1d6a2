#pragma once
// A phone registered on the account.
#include <string>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct AccountPhone {
    std::string id;
    std::string label;
    std::string platform;
    std::string publicKey;
    std::string appVersion;
    Date created;
    Date lastSeen;

    bool operator==(const AccountPhone&) const = default;
};

}  // namespace vazadar
