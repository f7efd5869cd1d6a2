#include "Vazadar/VazadarApp/KeyActions/ApprovalCurrency.hpp"

namespace vazadar {

bool ApprovalCurrency::isStillCurrent(const PendingApprovalInfo& approval, const std::optional<SessionSnapshot>& session,
                                      bool superseded) {
    if (superseded) return false;
    if (session && session->pendingQuestion) return false;
    if (session && session->pendingApproval) return *session->pendingApproval == approval;
    return true;
}

}  // namespace vazadar
