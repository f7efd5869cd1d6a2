#pragma once
// The account: sign-in, profile, the account's sync secret and the pad host record.
// Published values change on the main thread.
#include <functional>
#include <optional>
#include <string>

#include "VazadarContracts/Services/AccountProfile.hpp"
#include "VazadarContracts/Services/PadHostPublication.hpp"
#include "VazadarContracts/Services/ServiceCompletion.hpp"

namespace vazadar {

class AccountControlling {
public:
    struct StoredSyncCode {
        std::string code;
        bool created = false;
    };

    virtual ~AccountControlling();

    virtual bool available() const = 0;
    virtual std::optional<AccountProfile> profile() const = 0;
    virtual bool coreAccessAllowed() const = 0;
    virtual std::string status() const = 0;
    virtual bool isSignedIn() const = 0;
    virtual bool serviceEnabled() const = 0;
    virtual std::optional<std::string> accountID() const = 0;
    virtual std::optional<std::string> ownerID() const = 0;
    // The computer's identifier stored with the account; empty when none.
    virtual std::string storedMacID() const = 0;
    // "<account id>/<installation id>" while an account is required and signed in.
    virtual std::optional<std::string> phoneOwnerKey() const = 0;

    virtual void setOnChange(std::function<void()> handler) = 0;
    virtual void setOnVerifiedRole(std::function<void(std::optional<std::string>)> handler) = 0;
    virtual void setOnCoreAccessChange(std::function<void(bool)> handler) = 0;
    virtual void setOnSignedOut(std::function<void()> handler) = 0;
    virtual void setOnNetworkPathRecovered(std::function<void()> handler) = 0;

    virtual void loadSavedAccount() = 0;
    virtual void handleExpiredSignIn() = 0;
    virtual void stop() = 0;
    virtual void refresh(bool profile, bool session, ServiceCompletion completion) = 0;
    virtual void refreshSession(ServiceCompletion completion) = 0;

    virtual void readSyncSecret(ServiceResultCompletion<std::optional<std::string>> completion) = 0;
    virtual void storeSyncCode(const std::string& code, ServiceResultCompletion<std::optional<StoredSyncCode>> completion) = 0;
    virtual void deleteSyncCode(ServiceResultCompletion<bool> completion) = 0;
    virtual void publishPadHost(const PadHostPublication& host, ServiceResultCompletion<bool> completion) = 0;
};

}  // namespace vazadar
