#pragma once
// The signed-in account as the account service describes it.
#include <string>

namespace vazadar {

struct AccountProfile {
    std::string id;
    std::string email;
    std::string displayName;
    std::string role;
    bool updateEmails = false;
    bool developer = false;
    bool demoAccess = false;

    bool operator==(const AccountProfile&) const = default;
};

}  // namespace vazadar
