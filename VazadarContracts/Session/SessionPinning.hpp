#pragma once
// Pinning a session to the key it is shown on.
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

class SessionPinning {
public:
    virtual ~SessionPinning() = default;

    virtual void setPinned(const SessionSnapshot& session, bool pinned) = 0;
};

}  // namespace vazadar
