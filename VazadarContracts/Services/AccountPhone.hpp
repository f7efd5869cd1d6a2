#pragma once
// A phone registered on the account, as the account service lists it.
#include <optional>
#include <string>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct AccountPhone {
    std::string id;
    // As the user named it on the account; shown only through PhoneLabel::sanitize.
    std::string label;
    std::string platform;
    // The phone's raw Ed25519 public key (32 bytes), compared byte for byte.
    std::string publicKey;
    std::string appVersion;
    // The service's texts, passed through unparsed.
    std::optional<std::string> createdAt;
    std::optional<std::string> lastSeenAt;

    bool operator==(const AccountPhone&) const = default;
};

// The key is standard base64 text; absent optional members are left out.
JSON toJSON(const AccountPhone& phone);
DecodeResult<AccountPhone> fromJSON(const JSONIn& in, JSONTag<AccountPhone>);

}  // namespace vazadar
