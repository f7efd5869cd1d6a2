#pragma once
// How one decision or question answer handed to the Codex desktop bus source ended.
#include <string_view>

namespace vazadar {

enum class CodexDesktopAnswerOutcome {
    delivered,  // acknowledged, and the request left the thread before the deadline
    sent,       // acknowledged, removal not seen before the deadline
    refused,    // nothing was sent
    failed,     // sent but rejected or unacknowledged, or the connection or thread was lost
};

std::string_view toString(CodexDesktopAnswerOutcome outcome);

}  // namespace vazadar
