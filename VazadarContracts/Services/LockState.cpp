#include "VazadarContracts/Services/LockState.hpp"

#include "VazadarPlatform/System/LogindMonitor.hpp"

namespace vazadar {

LockState LockState::from(const LoginSessionState& session) {
    return LockState{session.lockedHint, false, !session.active};
}

LockState LockState::current() {
    auto session = LogindMonitor::readSession();
    return session ? from(*session) : LockState{};
}

std::optional<LockState> LockState::currentWithDisplays() {
    auto session = LogindMonitor::readSession();
    if (!session) return std::nullopt;
    return from(*session);
}

bool LockState::allowsRequestText(const std::optional<std::string>& sensitivity, bool surfaceRestricted) const {
    if (screenLocked || screensAsleep || sessionInactive) return false;
    if (!surfaceRestricted) return true;
    return sensitivity == "normal";
}

}  // namespace vazadar
