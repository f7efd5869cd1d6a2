#pragma once
// Whether the focused session's pending approval may be decided now, from the keypad or from
// a phone. Pure reads of facts the controller gathers; nothing is changed or logged.
#include <functional>
#include <optional>
#include <string>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct ApprovalAvailability {
    struct Facts {
        bool demoPlaying = false;
        // A playing scene waits at an approval gate of the focused session.
        bool demoApprovalGate = false;
        bool displayAway = false;
        std::optional<SessionSnapshot> focused;
        // The tracker's answer for a Codex app-server request; waits for the tracker's queue.
        std::function<bool(const PendingApprovalInfo&)> canDecideNative;
        bool phonePadEnabled = false;
        bool activePhoneIsAway = false;
        bool keypadKeysHeld = false;
    };

    static bool canAnswerFocusedApproval(const Facts& facts, bool ignoringDisplayAway);
    static bool demoApprovalGateOpen(const Facts& facts);
    static bool canDecide(const Facts& facts, bool allow);
    static bool phoneInputAllowed(const Facts& facts);
    static bool canDecideFromPhone(const Facts& facts, bool allow);
    // Why an allow hold cannot be armed, or none when nothing is logged.
    static std::optional<std::string> allowRefusalReason(const Facts& facts);
};

}  // namespace vazadar
