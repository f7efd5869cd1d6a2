#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"

namespace vazadar {

// The human-readable text of a pending permission request, worded the same on every surface.
struct ApprovalRequestText {
    std::string question{};
    std::string command{};
    std::optional<std::string> cwd{};  // absent, or not blank

    static ApprovalRequestText fromApproval(const PendingApprovalInfo& approval);

    // question and command, each left out when empty, joined by a blank line.
    std::string displayText() const;
    // displayText, then cwd when present, joined by a blank line.
    std::string detailText() const;

    // Empty, or only white space and newlines.
    static bool isBlank(std::string_view text);

    bool operator==(const ApprovalRequestText&) const = default;
};

inline void hashInto(Hasher& h, const ApprovalRequestText& t) { h.combineAll(t.question, t.command, t.cwd); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::ApprovalRequestText);
