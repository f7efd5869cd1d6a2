#pragma once
// Whether a held approval is still the one its session shows.
#include <optional>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct ApprovalCurrency {
    // False once superseded or while the session shows a question; a session without a
    // question or an approval (or no session) leaves the approval current.
    static bool isStillCurrent(const PendingApprovalInfo& approval, const std::optional<SessionSnapshot>& session,
                               bool superseded);
};

}  // namespace vazadar
