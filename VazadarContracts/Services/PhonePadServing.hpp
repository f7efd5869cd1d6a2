#pragma once
// The phone pad service: its listener, paired phones and phone approvals. Operations return
// at once; the work runs on the service's own queue.
#include <functional>
#include <set>
#include <string>

#include "VazadarContracts/Services/AuthorizedPhone.hpp"
#include "VazadarContracts/Services/PhoneApprovalHoldOffs.hpp"
#include "VazadarContracts/Services/PhonePadStatus.hpp"

namespace vazadar {

class PhonePadServing {
public:
    using ApprovalRequested =
        std::function<void(std::string connectionID, AuthorizedPhone phone, std::string code, bool viaRelay)>;

    virtual ~PhonePadServing();

    virtual PhonePadStatus status() const = 0;
    virtual void setOnStatusChange(std::function<void(PhonePadStatus)> handler) = 0;
    virtual void setOnApprovalRequested(ApprovalRequested handler) = 0;
    virtual void setOnApprovalEnded(std::function<void(std::string phoneID)> handler) = 0;
    virtual void setOnApprovalUnsupported(std::function<void(std::string phoneID)> handler) = 0;

    // False stops the listener with the reason "disabled".
    virtual void setListening(bool listening) = 0;
    virtual void setApprovalsOpen(bool open) = 0;
    virtual void resolveApproval(const std::string& connectionID, bool allowed) = 0;
    virtual PhoneApprovalHoldOffs approvalHoldOffs() const = 0;
    virtual void clearApprovalHoldOff(const std::string& publicKey) = 0;
    virtual void recheckPhones() = 0;
    virtual void sendSettings() = 0;
    virtual void setDisplayAway(bool away) = 0;
    virtual void refreshLayout() = 0;
    // True holds every connected phone but the exempt ones with the reason "locked".
    virtual void setLocked(bool locked, const std::set<std::string>& exemptPhoneIDs) = 0;
    virtual void disconnectAll(const std::string& reason) = 0;
    // One phone press passed to the controller was handled.
    virtual void inputHandled() = 0;
    // Sends the result of an Away answer (JSON with sorted keys) to the connection.
    virtual void sendAwayAnswerResult(const std::string& connectionID, const std::string& result) = 0;
};

}  // namespace vazadar
