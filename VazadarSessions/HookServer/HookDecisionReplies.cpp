#include "VazadarSessions/HookServer/HookDecisionReplies.hpp"

#include <algorithm>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

HTTPResponse noDecisionReply() { return HTTPResponse{200, std::string(noDecisionBody), std::nullopt}; }

HTTPResponse approvalDecisionReply(bool allow) {
    JSON object = JSON::object();
    object["decision"] = allow ? "allow" : "deny";
    if (!allow) object["message"] = "Permission denied from Vazadar keypad.";
    auto body = encodeJSON(object);
    return HTTPResponse{200, body ? *body : std::string(noDecisionBody), std::nullopt};
}

std::string quotedAnswerLabel(std::string_view label) {
    if (label.find(", ") == std::string_view::npos && label.find('"') == std::string_view::npos) return std::string(label);
    auto quoted = encodeJSON(JSON(std::string(label)));
    return quoted ? *quoted : std::string(label);
}

std::string questionAnswerText(bool multiSelect, const std::vector<QuestionOption>& options, std::vector<int> picks) {
    std::sort(picks.begin(), picks.end());
    std::vector<std::string> labels;
    for (int pick : picks) {
        if (pick >= 0 && static_cast<size_t>(pick) < options.size()) labels.push_back(options[static_cast<size_t>(pick)].label);
    }
    if (!multiSelect) return labels.empty() ? std::string() : labels.front();
    std::string out;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) out += ", ";
        out += quotedAnswerLabel(labels[i]);
    }
    return out;
}

std::optional<HTTPResponse> questionAnswerReply(std::string_view body, const std::vector<QuestionSpec>& questions,
                                                const std::vector<std::vector<int>>& answers) {
    return questionAnswerReply(ParsedHookBody::parse(body), questions, answers);
}

std::optional<HTTPResponse> questionAnswerReply(const ParsedHookBody& body, const std::vector<QuestionSpec>& questions,
                                                const std::vector<std::vector<int>>& answers) {
    const JSON* parsed = body.object();
    if (!parsed) return std::nullopt;
    auto input = parsed->find("tool_input");
    if (input == parsed->end() || !input->is_object()) return std::nullopt;
    JSON answerMap = JSON::object();
    for (size_t i = 0; i < questions.size() && i < answers.size(); ++i)
        answerMap[questions[i].text] = questionAnswerText(questions[i].multiSelect, questions[i].options, answers[i]);
    JSON updated = *input;
    updated["answers"] = std::move(answerMap);
    auto text = encodeJSON(updated);
    if (!text) return std::nullopt;
    std::string reply =
        "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\",\"updatedInput\":";
    reply += *text;
    reply += "}}}";
    if (reply.size() > maxQuestionAnswerReplyBytes) return std::nullopt;
    return HTTPResponse{200, std::move(reply), std::nullopt};
}

}  // namespace vazadar
