#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/AwayEngineControlling.hpp"

namespace vazadar {

class InertAwayEngine final : public AwayEngineControlling {
public:
    std::string computerID() const override;
    void refreshPresence(ServiceCompletion completion) override;
    void hold(const AwayHeldRequest& request, ServiceCompletion completion) override;
    void release(const std::string& requestID, const std::string& sessionUID, AwayReleaseReason reason,
                 ServiceCompletion completion) override;
    void releaseAll(AwayReleaseReason reason, ServiceCompletion completion) override;
    void sessionRemoved(const std::string& sessionUID) override;
    void sessionBecameBusy(const std::string& sessionUID) override;
    void turnEnded(const AwayTurnSnapshot& snapshot, const AwayIdleTurnBinding& binding) override;
    void receiveAnswer(const JSONValue& payload, const AuthorizedPhone& phone, const std::string& requestID,
                       const std::string& nonce, ServiceResultCompletion<std::string> completion) override;
};

}  // namespace vazadar
