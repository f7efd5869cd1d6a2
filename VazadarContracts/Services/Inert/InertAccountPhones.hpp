#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/AccountPhoneListing.hpp"

namespace vazadar {

class InertAccountPhones final : public AccountPhoneListing {
public:
    std::vector<AccountPhone> phones() const override;
    std::optional<AccountPhone> phone(const std::string& id) const override;
    bool expired() const override;
    std::set<std::string> confirmedIDs() const override;
    std::set<std::string> deniedIDs() const override;
    bool confirmedDecisionsUnreadable() const override;
    std::optional<Date> lastSaved() const override;
    void setOnChange(std::function<void()> handler) override;
    void setOnSignedOut(std::function<void()> handler) override;
    bool confirm(const std::string& id, const std::string& publicKey) override;
    void deny(const std::string& id, const std::string& publicKey) override;
    void refresh(ServiceCompletion completion) override;
    void setOwner(const std::optional<std::string>& ownerKey) override;
    void startRefresh() override;
    void stopRefresh() override;
    void clear(bool removingFile) override;
};

}  // namespace vazadar
