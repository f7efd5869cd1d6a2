#pragma once
// The exact reply bodies of held permission requests and questions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarSessions/HookServer/HTTPResponse.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarSessions/HookPayload/ParsedHookBody.hpp"

namespace vazadar {

inline constexpr std::string_view noDecisionBody = "{}";
inline constexpr size_t maxQuestionAnswerReplyBytes = 65536;

// 200 "{}": no decision; the agent shows its own prompt.
HTTPResponse noDecisionReply();
// {"decision":"allow"} or the deny object with the keypad message.
HTTPResponse approvalDecisionReply(bool allow);
// Claude Code's PermissionRequest output with the answers added to the tool input;
// nothing when the body has no tool input object or the reply would exceed 65,536 bytes.
std::optional<HTTPResponse> questionAnswerReply(std::string_view body, const std::vector<QuestionSpec>& questions,
                                                const std::vector<std::vector<int>>& answers);
std::optional<HTTPResponse> questionAnswerReply(const ParsedHookBody& body, const std::vector<QuestionSpec>& questions,
                                                const std::vector<std::vector<int>>& answers);
std::string questionAnswerText(bool multiSelect, const std::vector<QuestionOption>& options, std::vector<int> picks);
// The label as a JSON string literal when it holds ", " or a double quote, else unchanged.
std::string quotedAnswerLabel(std::string_view label);

}  // namespace vazadar
