#pragma once
// The account's phone list, cached in a file and refreshed on a schedule.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Services/AccountPhone.hpp"

namespace vazadar {

class AccountPhoneListing {
public:
    virtual ~AccountPhoneListing();

    virtual std::vector<AccountPhone> phones() const = 0;
    virtual void setOnChange(std::function<void()> handler) = 0;
    // Drops the cached list of another owner.
    virtual void setOwner(const std::optional<std::string>& ownerKey) = 0;
    virtual void startRefresh() = 0;
    virtual void stopRefresh() = 0;
    virtual void clear(bool removingFile) = 0;
};

}  // namespace vazadar
