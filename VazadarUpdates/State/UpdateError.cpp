#include "VazadarUpdates/State/UpdateError.hpp"

#include "VazadarContracts/Session/StatusCopy.hpp"
#include "VazadarUpdates/Channel/UpdateService.hpp"

namespace vazadar {

std::string UpdateError::description() const {
    switch (kind) {
        case Kind::invalid: return message;
        case Kind::authorizationExpired: return "Update authorization expired; check for updates again before installing";
        case Kind::replayedStatus: return "An older signed update status was refused";
        case Kind::conflictingStatus: return "Conflicting signed update status was refused";
        case Kind::unstableIdentity: return StatusCopy::signingUnconfirmed(UpdateService::downloadPage());
        case Kind::differentSigningIdentity: return StatusCopy::signingMismatch(UpdateService::downloadPage());
    }
    return {};
}

}  // namespace vazadar
