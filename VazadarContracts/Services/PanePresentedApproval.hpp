#pragma once
// The approval a pane client showed when its user acted.
#include <string>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"

namespace vazadar {

struct PanePresentedApproval {
    std::string sessionUID;
    PendingApprovalInfo request;

    bool operator==(const PanePresentedApproval&) const = default;
};

}  // namespace vazadar
