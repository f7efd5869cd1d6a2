#pragma once
// The content of "account-phones.json": the account's phone list as last fetched.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Services/AccountPhone.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct AccountPhonesSaved {
    std::vector<AccountPhone> phones;
    // The account service's time of the fetch.
    Date fetchedAt;
    // This computer's wall clock when the answer arrived.
    std::optional<Date> fetchedWall;
    // The owner key that asked for the list.
    std::optional<std::string> owner;
    // 1 in every list saved since phones are confirmed on this computer; absent in older ones.
    std::optional<int64_t> gate;

    bool operator==(const AccountPhonesSaved&) const = default;
};

JSON toJSON(const AccountPhonesSaved& saved);
DecodeResult<AccountPhonesSaved> fromJSON(const JSONIn& in, JSONTag<AccountPhonesSaved>);

}  // namespace vazadar
