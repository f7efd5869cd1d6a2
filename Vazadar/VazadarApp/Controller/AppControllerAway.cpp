// The Away bridge: phone answers while the user is away, relay enrolment of the account's
// phones and the stored Away preferences.
#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/KeyActions/AwayBridgeRules.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"

namespace vazadar {

void AppController::receiveAwayAnswer(const std::string& connectionID, const AuthorizedPhone& phone, JSONValue payload) {
    main_->post([weak = weak_from_this(), connectionID, phone, payload = std::move(payload)] {
        auto self = weak.lock();
        if (!self) return;
        const auto requestID = AwayBridgeRules::text(payload, "requestId");
        const auto nonce = AwayBridgeRules::text(payload, "nonce");
        if (!self->awayEngine_) {
            self->phonePad_->sendAwayAnswerResult(connectionID, AwayBridgeRules::unavailableRefusal(payload));
            return;
        }
        std::weak_ptr<PhonePadServing> service = self->phonePad_;
        self->awayEngine_->receiveAnswer(payload, phone, requestID, nonce, [service, connectionID](std::string result) {
            if (auto pad = service.lock()) pad->sendAwayAnswerResult(connectionID, result);
        });
    });
}

void AppController::enrolAccountPhonesForRelay() {
    if (!awayEnabled_ || !awayAllowedOnThisMac_ || !account_->available() || !account_->isSignedIn()) return;
    for (const auto& phone : AwayBridgeRules::phonesToEnrol(enrolledRelayRoutes_, phonePadStatus_.relayCapablePhoneIDs))
        AppLog::log("relay enrolment: offering a route to phone " + phone);
}

void AppController::applyAwayPreferences() {
    awayAllowedOnThisMac_ = prefs_.awayAllowedOnThisMac();
    publishPaneHostState();
    awayHoldCeilingSeconds_ = prefs_.awayHoldCeilingSeconds();
    awayEndOfTurnWaitSeconds_ = prefs_.awayEndOfTurnWaitSeconds();
    awayEnabledAgents_ = prefs_.awayEnabledAgents();
    applyAwayEnabled();
}

}  // namespace vazadar
