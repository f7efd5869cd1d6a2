#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/PhonePadServing.hpp"

namespace vazadar {

class InertPhonePadService final : public PhonePadServing {
public:
    PhonePadStatus status() const override;
    void setOnStatusChange(std::function<void(PhonePadStatus)> handler) override;
    void setOnApprovalRequested(ApprovalRequested handler) override;
    void setOnApprovalEnded(std::function<void(std::string phoneID)> handler) override;
    void setOnApprovalUnsupported(std::function<void(std::string phoneID)> handler) override;
    void setListening(bool listening) override;
    void setApprovalsOpen(bool open) override;
    void resolveApproval(const std::string& connectionID, bool allowed) override;
    PhoneApprovalHoldOffs approvalHoldOffs() const override;
    void clearApprovalHoldOff(const std::string& publicKey) override;
    void recheckPhones() override;
    void sendSettings() override;
    void setDisplayAway(bool away) override;
    void refreshLayout() override;
    void setLocked(bool locked, const std::set<std::string>& exemptPhoneIDs) override;
    void disconnectAll(const std::string& reason) override;
    void inputHandled() override {}
    void sendAwayAnswerResult(const std::string&, const std::string&) override {}
};

}  // namespace vazadar
