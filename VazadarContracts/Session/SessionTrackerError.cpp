#include "VazadarContracts/Session/SessionTrackerError.hpp"

namespace vazadar {

std::string SessionTrackerError::description() const {
    switch (kind) {
    case Case::portInUse: return "Port " + std::to_string(port) + " is already in use.";
    case Case::listenerFailed: return "The hook server could not start: " + message;
    case Case::invalidToken: return "The hook token is empty.";
    }
    return {};
}

}  // namespace vazadar
