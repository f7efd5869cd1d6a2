#include "VazadarContracts/Services/Inert/InertAccountController.hpp"

namespace vazadar {

bool InertAccountController::available() const { return false; }
std::optional<AccountProfile> InertAccountController::profile() const { return {}; }
bool InertAccountController::coreAccessAllowed() const { return false; }
std::string InertAccountController::status() const { return {}; }
bool InertAccountController::isSignedIn() const { return false; }
bool InertAccountController::serviceEnabled() const { return false; }
std::optional<std::string> InertAccountController::accountID() const { return {}; }
std::optional<std::string> InertAccountController::ownerID() const { return {}; }
std::string InertAccountController::storedMacID() const { return {}; }
std::optional<std::string> InertAccountController::phoneOwnerKey() const { return {}; }
void InertAccountController::setOnChange(std::function<void()>) {}
void InertAccountController::setOnVerifiedRole(std::function<void(std::optional<std::string>)>) {}
void InertAccountController::setOnCoreAccessChange(std::function<void(bool)>) {}
void InertAccountController::setOnSignedOut(std::function<void()>) {}
void InertAccountController::setOnNetworkPathRecovered(std::function<void()>) {}
void InertAccountController::loadSavedAccount() {}
void InertAccountController::handleExpiredSignIn() {}
void InertAccountController::stop() {}
void InertAccountController::refresh(bool, bool, ServiceCompletion completion) { callCompletion(completion); }
void InertAccountController::refreshSession(ServiceCompletion completion) { callCompletion(completion); }
void InertAccountController::readSyncSecret(ServiceResultCompletion<std::optional<std::string>> completion) {
    callCompletion(completion, std::optional<std::string>{});
}
void InertAccountController::storeSyncCode(const std::string&,
                                           ServiceResultCompletion<std::optional<StoredSyncCode>> completion) {
    callCompletion(completion, std::optional<StoredSyncCode>{});
}
void InertAccountController::deleteSyncCode(ServiceResultCompletion<bool> completion) {
    callCompletion(completion, false);
}
void InertAccountController::publishPadHost(const PadHostPublication&, ServiceResultCompletion<bool> completion) {
    callCompletion(completion, false);
}

}  // namespace vazadar
