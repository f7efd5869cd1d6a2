#include "VazadarContracts/Pad/ApprovalKeyState.hpp"

namespace vazadar {

std::string_view toString(ApprovalFeedback feedback) {
    switch (feedback) {
        case ApprovalFeedback::sent: return "sent";
        case ApprovalFeedback::allowed: return "allowed";
        case ApprovalFeedback::denied: return "denied";
    }
    return "sent";
}

template <>
std::optional<ApprovalFeedback> fromString<ApprovalFeedback>(std::string_view raw) {
    for (auto feedback : approvalFeedbackAllCases) {
        if (toString(feedback) == raw) return feedback;
    }
    return std::nullopt;
}

JSON toJSON(ApprovalFeedback feedback) { return JSON(std::string(toString(feedback))); }

DecodeResult<ApprovalFeedback> fromJSON(const JSONIn& in, JSONTag<ApprovalFeedback>) {
    auto text = in.string();
    if (!text) return std::unexpected(text.error());
    if (auto feedback = fromString<ApprovalFeedback>(*text)) return *feedback;
    return std::unexpected(in.corrupted("Cannot initialize ApprovalFeedback from invalid String value " + *text));
}

}  // namespace vazadar
