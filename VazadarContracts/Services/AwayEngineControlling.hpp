#pragma once
// The Away engine: holds requests for the phone while the user is away.
#include <string>

#include "VazadarContracts/Services/AuthorizedPhone.hpp"
#include "VazadarContracts/Services/AwayHeldRequest.hpp"
#include "VazadarContracts/Services/AwayIdleTurnBinding.hpp"
#include "VazadarContracts/Services/AwayReleaseReason.hpp"
#include "VazadarContracts/Services/AwayTurnSnapshot.hpp"
#include "VazadarContracts/Services/ServiceCompletion.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

class AwayEngineControlling {
public:
    virtual ~AwayEngineControlling();

    // The computer identifier of the engine's configuration.
    virtual std::string computerID() const = 0;
    // Samples presence; a returned user releases every held request.
    virtual void refreshPresence(ServiceCompletion completion) = 0;
    virtual void hold(const AwayHeldRequest& request, ServiceCompletion completion) = 0;
    virtual void release(const std::string& requestID, const std::string& sessionUID, AwayReleaseReason reason,
                         ServiceCompletion completion) = 0;
    virtual void releaseAll(AwayReleaseReason reason, ServiceCompletion completion) = 0;
    virtual void sessionRemoved(const std::string& sessionUID) = 0;
    virtual void sessionBecameBusy(const std::string& sessionUID) = 0;
    // A turn ended while Away runs: waits for the end of the turn before telling the phone.
    virtual void turnEnded(const AwayTurnSnapshot& snapshot, const AwayIdleTurnBinding& binding) = 0;
    // Applies a phone's answer to a held request; the completion gets the result to send back
    // (JSON with sorted keys).
    virtual void receiveAnswer(const JSONValue& payload, const AuthorizedPhone& phone, const std::string& requestID,
                               const std::string& nonce, ServiceResultCompletion<std::string> completion) = 0;
};

}  // namespace vazadar
