#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/AccountControlling.hpp"

namespace vazadar {

class InertAccountController final : public AccountControlling {
public:
    bool available() const override;
    std::optional<AccountProfile> profile() const override;
    bool coreAccessAllowed() const override;
    std::string status() const override;
    bool isSignedIn() const override;
    bool serviceEnabled() const override;
    std::optional<std::string> accountID() const override;
    std::optional<std::string> ownerID() const override;
    std::string storedMacID() const override;
    std::optional<std::string> phoneOwnerKey() const override;
    void setOnChange(std::function<void()> handler) override;
    void setOnVerifiedRole(std::function<void(std::optional<std::string>)> handler) override;
    void setOnCoreAccessChange(std::function<void(bool)> handler) override;
    void setOnSignedOut(std::function<void()> handler) override;
    void setOnNetworkPathRecovered(std::function<void()> handler) override;
    void loadSavedAccount() override;
    void handleExpiredSignIn() override;
    void stop() override;
    void refresh(bool profile, bool session, ServiceCompletion completion) override;
    void refreshSession(ServiceCompletion completion) override;
    void readSyncSecret(ServiceResultCompletion<std::optional<std::string>> completion) override;
    void storeSyncCode(const std::string& code,
                       ServiceResultCompletion<std::optional<StoredSyncCode>> completion) override;
    void deleteSyncCode(ServiceResultCompletion<bool> completion) override;
    void publishPadHost(const PadHostPublication& host, ServiceResultCompletion<bool> completion) override;
};

}  // namespace vazadar
