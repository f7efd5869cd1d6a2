#pragma once
#include <string>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"

namespace vazadar {

// SHA-256 (64 lower-case hex digits) of the request's identifying texts joined by NUL.
std::string approvalInputDigest(const PendingApprovalInfo& approval);

}  // namespace vazadar
