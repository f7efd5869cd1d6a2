#pragma once
// The account's phone list, cached in a file and refreshed on a schedule.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Services/AccountPhone.hpp"
#include "VazadarContracts/Services/ServiceCompletion.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class AccountPhoneListing {
public:
    virtual ~AccountPhoneListing();

    virtual std::vector<AccountPhone> phones() const = 0;
    virtual std::optional<AccountPhone> phone(const std::string& id) const = 0;
    virtual bool expired() const = 0;
    virtual std::set<std::string> confirmedIDs() const = 0;
    virtual std::set<std::string> deniedIDs() const = 0;
    virtual bool confirmedDecisionsUnreadable() const = 0;
    virtual std::optional<Date> lastSaved() const = 0;
    virtual void setOnChange(std::function<void()> handler) = 0;
    virtual void setOnSignedOut(std::function<void()> handler) = 0;
    // False when the phone is not on the account.
    virtual bool confirm(const std::string& id, const std::string& publicKey) = 0;
    virtual void deny(const std::string& id, const std::string& publicKey) = 0;
    // Fetches the list now unless it is read-only or a fetch runs.
    virtual void refresh(ServiceCompletion completion) = 0;
    // Drops the cached list of another owner.
    virtual void setOwner(const std::optional<std::string>& ownerKey) = 0;
    virtual void startRefresh() = 0;
    virtual void stopRefresh() = 0;
    virtual void clear(bool removingFile) = 0;
};

}  // namespace vazadar
