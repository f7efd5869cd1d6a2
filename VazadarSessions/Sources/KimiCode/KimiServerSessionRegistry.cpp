#include "VazadarSessions/Sources/KimiCode/KimiServerSessionRegistry.hpp"

namespace vazadar {

void KimiServerSessionRegistry::update(const std::string& sessionID, const std::string& owner,
                                       const std::optional<std::string>& value) {
    if (value) {
        sessions_[sessionID][owner] = *value;
        return;
    }
    auto found = sessions_.find(sessionID);
    if (found == sessions_.end()) return;
    found->second.erase(owner);
    if (found->second.empty()) sessions_.erase(found);
}

void KimiServerSessionRegistry::removeOwner(const std::string& owner) {
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        it->second.erase(owner);
        it = it->second.empty() ? sessions_.erase(it) : std::next(it);
    }
}

bool KimiServerSessionRegistry::hasMultipleOwners(const std::string& sessionID) const {
    auto found = sessions_.find(sessionID);
    return found != sessions_.end() && found->second.size() > 1;
}

std::optional<std::string> KimiServerSessionRegistry::soleOwner(const std::string& sessionID) const {
    auto found = sessions_.find(sessionID);
    if (found == sessions_.end() || found->second.size() != 1) return std::nullopt;
    return found->second.begin()->first;
}

}  // namespace vazadar
