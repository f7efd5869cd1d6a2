#pragma once
// Why a feedback message cannot be made or queued; the window shows the description as it is.
#include <string_view>

namespace vazadar {

enum class FeedbackError { invalidMessage, invalidEmail, invalidMachineHash, queueFull, payloadTooLarge };

std::string_view description(FeedbackError error);

}  // namespace vazadar
