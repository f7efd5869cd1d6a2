#pragma once
// What the deny and allow keys of a pending permission request show.
#include <array>
#include <optional>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class ApprovalFeedback { sent, allowed, denied };

inline constexpr std::array<ApprovalFeedback, 3> approvalFeedbackAllCases{ApprovalFeedback::sent, ApprovalFeedback::allowed,
                                                                          ApprovalFeedback::denied};
std::string_view toString(ApprovalFeedback feedback);
template <>
std::optional<ApprovalFeedback> fromString<ApprovalFeedback>(std::string_view raw);
JSON toJSON(ApprovalFeedback feedback);
DecodeResult<ApprovalFeedback> fromJSON(const JSONIn& in, JSONTag<ApprovalFeedback>);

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
