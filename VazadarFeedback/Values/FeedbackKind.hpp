#pragma once
// What a feedback message is about; encoded as its raw value.
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

enum class FeedbackKind { bug, idea, complaint, other };

namespace FeedbackKinds {

// In the order the feedback window offers them.
inline constexpr std::array<FeedbackKind, 4> all = {FeedbackKind::bug, FeedbackKind::idea, FeedbackKind::complaint, FeedbackKind::other};
std::string_view rawValue(FeedbackKind kind);
std::optional<FeedbackKind> fromRawValue(std::string_view raw);

}  // namespace FeedbackKinds
}  // namespace vazadar
