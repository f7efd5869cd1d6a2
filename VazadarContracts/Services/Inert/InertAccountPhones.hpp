#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/AccountPhoneListing.hpp"

namespace vazadar {

class InertAccountPhones final : public AccountPhoneListing {
public:
    std::vector<AccountPhone> phones() const override;
    void setOnChange(std::function<void()> handler) override;
    void setOwner(const std::optional<std::string>& ownerKey) override;
    void startRefresh() override;
    void stopRefresh() override;
    void clear(bool removingFile) override;
};

}  // namespace vazadar
