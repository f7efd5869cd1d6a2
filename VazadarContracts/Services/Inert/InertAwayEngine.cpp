#include "VazadarContracts/Services/Inert/InertAwayEngine.hpp"

namespace vazadar {

std::string InertAwayEngine::computerID() const { return {}; }
void InertAwayEngine::refreshPresence(ServiceCompletion completion) { callCompletion(completion); }
void InertAwayEngine::hold(const AwayHeldRequest&, ServiceCompletion completion) { callCompletion(completion); }
void InertAwayEngine::release(const std::string&, const std::string&, AwayReleaseReason, ServiceCompletion completion) {
    callCompletion(completion);
}
void InertAwayEngine::releaseAll(AwayReleaseReason, ServiceCompletion completion) { callCompletion(completion); }
void InertAwayEngine::sessionRemoved(const std::string&) {}
void InertAwayEngine::sessionBecameBusy(const std::string&) {}
void InertAwayEngine::turnEnded(const AwayTurnSnapshot&, const AwayIdleTurnBinding&) {}

void InertAwayEngine::receiveAnswer(const JSONValue&, const AuthorizedPhone&, const std::string&, const std::string&,
                                    ServiceResultCompletion<std::string> completion) {
    callCompletion(completion, std::string("{}"));
}

}  // namespace vazadar
