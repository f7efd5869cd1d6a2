#pragma once
// What the deny and allow keys of a pending permission request show.
#include <optional>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class ApprovalFeedback { sent, allowed, denied };

template <>
struct RawValueNames<ApprovalFeedback> {
    static constexpr std::string_view typeName = "ApprovalFeedback";
    static constexpr RawValueTable<ApprovalFeedback, 3> table{{
        {ApprovalFeedback::sent, "sent"},
        {ApprovalFeedback::allowed, "allowed"},
        {ApprovalFeedback::denied, "denied"},
    }};
};

inline constexpr auto approvalFeedbackAllCases = allCases<ApprovalFeedback>;
// The two durations of the approval gesture, in seconds.
struct ApprovalTiming {
    static constexpr double holdSeconds = 0.6;
    static constexpr double feedbackSeconds = 1.0;
};

// NaN and values at or below 0 give 0, values above 1 give 1.
constexpr double clampHoldProgress(double value) {
    if (!(value > 0)) return 0;
    if (value > 1) return 1;
    return value;
}

struct ApprovalKeyState {
    double holdProgress = 0;  // 0...1
    std::optional<ApprovalFeedback> feedback;

    ApprovalKeyState() = default;
    ApprovalKeyState(double holdProgress, std::optional<ApprovalFeedback> feedback)
        : holdProgress(clampHoldProgress(holdProgress)), feedback(feedback) {}

    static ApprovalKeyState idle() { return ApprovalKeyState{}; }

    bool operator==(const ApprovalKeyState&) const = default;
};

inline void hashInto(Hasher& h, const ApprovalKeyState& state) {
    h.combine(state.holdProgress);
    if (state.feedback) {
        h.combineWord(1);
        h.combine(toString(*state.feedback));
    } else {
        h.combineWord(0);
    }
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::ApprovalKeyState);
