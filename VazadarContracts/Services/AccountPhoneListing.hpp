#pragma once
// The account's phone list, cached in a file and refreshed on a schedule, with the phones the
// user confirmed or denied on this computer. Answers come from memory; callbacks run after
// the list's own lock is released, on any thread.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Services/AccountPhone.hpp"
#include "VazadarContracts/Services/AccountPhonesFetch.hpp"
#include "VazadarContracts/Services/ServiceCompletion.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class AccountPhoneListing {
public:
    virtual ~AccountPhoneListing();

    // The signed-in owner's list; empty when the cached list belongs to another owner.
    virtual std::vector<AccountPhone> phones() const = 0;
    // The first listed phone with this id.
    virtual std::optional<AccountPhone> phone(const std::string& id) const = 0;
    // The account service's time of the owner's list.
    virtual std::optional<Date> fetchedAt() const = 0;
    // There is an owner's list and it may no longer be trusted.
    virtual bool isExpired() const = 0;
    virtual std::set<std::string> confirmedPhoneIDs() const = 0;
    virtual std::set<std::string> deniedPhoneIDs() const = 0;
    // The confirmed-phones file could not be read; no phone counts as confirmed meanwhile.
    virtual bool confirmedUnreadable() const = 0;
    // Phones kept allowed from an older installation that the user has not been told about.
    virtual bool noticePending() const = 0;
    virtual std::vector<AccountPhone> migratedPhones() const = 0;
    virtual void acknowledgeMigrationNotice() = 0;
    // On the owner's unexpired list with this key and confirmed on this computer.
    virtual bool isConfirmedPhone(const std::string& id, const std::string& publicKey) const = 0;

    virtual void setOnChange(std::function<void()> handler) = 0;
    virtual void setOnSignedOut(std::function<void()> handler) = 0;

    // False (and nothing stored) when no listed phone has this id and key.
    virtual bool confirm(const std::string& phoneID, const std::string& publicKey) = 0;
    virtual void deny(const std::string& phoneID, const std::string& publicKey) = 0;
    // Allows a denied phone to ask again.
    virtual void forgetDenial(const std::string& phoneID) = 0;
    // After the user removed the phone from the account.
    virtual void removePhone(const std::string& id) = 0;

    // Fetches the list now unless it is read-only or a fetch runs (then `unavailable` at once).
    virtual void refresh(ServiceResultCompletion<AccountPhonesFetch> completion) = 0;
    // The signed-in account's owner key, none when signed out; another owner's list is dropped.
    virtual void setOwner(const std::optional<std::string>& ownerKey) = 0;
    virtual void startScheduler() = 0;
    virtual void stopScheduler() = 0;
    virtual void clear(bool deleteFile) = 0;
};

}  // namespace vazadar
