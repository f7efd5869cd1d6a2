#include "VazadarContracts/Services/Inert/InertPhonePadService.hpp"

namespace vazadar {

PhonePadStatus InertPhonePadService::status() const { return {}; }
void InertPhonePadService::setOnStatusChange(std::function<void(PhonePadStatus)>) {}
void InertPhonePadService::setOnApprovalRequested(ApprovalRequested) {}
void InertPhonePadService::setOnApprovalEnded(std::function<void(std::string phoneID)>) {}
void InertPhonePadService::setOnApprovalUnsupported(std::function<void(std::string phoneID)>) {}
void InertPhonePadService::setListening(bool) {}
void InertPhonePadService::setApprovalsOpen(bool) {}
void InertPhonePadService::resolveApproval(const std::string&, bool) {}
PhoneApprovalHoldOffs InertPhonePadService::approvalHoldOffs() const { return {}; }
void InertPhonePadService::clearApprovalHoldOff(const std::string&) {}
void InertPhonePadService::recheckPhones() {}
void InertPhonePadService::sendSettings() {}
void InertPhonePadService::setDisplayAway(bool) {}
void InertPhonePadService::refreshLayout() {}
void InertPhonePadService::setLocked(bool, const std::set<std::string>&) {}
void InertPhonePadService::disconnectAll(const std::string&) {}

}  // namespace vazadar
