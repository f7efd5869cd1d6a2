#include "VazadarFeedback/Values/FeedbackKind.hpp"

namespace vazadar::FeedbackKinds {

std::string_view rawValue(FeedbackKind kind) {
    switch (kind) {
        case FeedbackKind::bug: return "bug";
        case FeedbackKind::idea: return "idea";
        case FeedbackKind::complaint: return "complaint";
        case FeedbackKind::other: return "other";
    }
    return "other";
}

std::optional<FeedbackKind> fromRawValue(std::string_view raw) {
    for (auto kind : all)
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

}  // namespace vazadar::FeedbackKinds
