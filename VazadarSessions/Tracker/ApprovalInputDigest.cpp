#include "VazadarSessions/Tracker/ApprovalInputDigest.hpp"

#include <array>

#include "VazadarPlatform/Crypto/SHA256.hpp"

namespace vazadar {

std::string approvalInputDigest(const PendingApprovalInfo& approval) {
    std::string decisions;
    if (approval.availableDecisions) {
        for (size_t i = 0; i < approval.availableDecisions->size(); ++i) {
            if (i > 0) decisions += ',';
            decisions += (*approval.availableDecisions)[i];
        }
    }
    const std::array<std::string_view, 8> parts = {
        approval.requestID,
        approval.toolName,
        approval.commandSummary,
        approval.command ? std::string_view(*approval.command) : std::string_view(),
        approval.reason ? std::string_view(*approval.reason) : std::string_view(),
        approval.cwd ? std::string_view(*approval.cwd) : std::string_view(),
        approval.requestText ? std::string_view(*approval.requestText) : std::string_view(),
        decisions,
    };
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined.push_back('\0');
        joined.append(parts[i]);
    }
    return sha256Hex(joined);
}

}  // namespace vazadar
