#include "VazadarSessions/HookPayload/ApprovalFields.hpp"

#include <set>

#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONMember.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/RemoteCodexSession.hpp"

namespace vazadar {

namespace {

bool isTrue(const JSON* value) { return value && value->is_boolean() && value->get<bool>(); }

}  // namespace

std::optional<ApprovalFields> ApprovalFields::fromBody(std::string_view body) {
    return fromBody(ParsedHookBody::parse(body));
}

std::optional<ApprovalFields> ApprovalFields::fromBody(const ParsedHookBody& body) {
    return body.object() ? fromObject(*body.object()) : std::nullopt;
}

std::optional<ApprovalFields> ApprovalFields::fromObject(const JSON& body) {
    if (!body.is_object()) return std::nullopt;
    const JSON* object = &body;
    auto sessionID = nonEmptyString(*object, "session_id");
    if (!sessionID) return std::nullopt;

    ApprovalFields fields;
    fields.sessionID = *sessionID;
    fields.toolName = nonEmptyString(*object, "tool_name").value_or("Tool");
    const JSON* input = member(*object, "tool_input");
    if (!input) input = member(*object, "toolInput");

    std::optional<std::string> rawCommand;
    if (input && input->is_object()) {
        for (std::string_view key : {"command", "cmd", "file_path", "url"}) {
            if ((rawCommand = nonEmptyString(input, key))) break;
        }
    }
    if (rawCommand) {
        fields.command = singleLine(*rawCommand, 80);
    } else {
        std::string label = toolLabel(fields.toolName, input, std::nullopt, false);
        std::string prefix = fields.toolName + "  ";
        if (label.starts_with(prefix)) fields.command = label.substr(prefix.size());
        else if (label == fields.toolName) fields.command.clear();
        else fields.command = label;
    }
    fields.agentID = nonEmptyString(*object, "agent_id");
    fields.toolUseID = nonEmptyString(*object, "tool_use_id");
    fields.turnID = nonEmptyString(*object, "turn_id");
    if (input) {
        auto value = decodeValue<JSONValue>(JSONIn(*input));
        fields.requestText = value ? jsonPlainText(*value) : std::string();
    } else {
        fields.requestText = fields.command;
    }
    fields.shortenedBySource = isTrue(member(*object, "truncated")) ||
                               (input && input->is_object() && isTrue(member(*input, "truncated"))) ||
                               (input && !rawCommand && input->is_object() && member(*input, "description"));
    return fields;
}

std::string inputDigest(const JSON& object) {
    auto text = encodeJSON(object);
    std::string bytes = text ? *text : std::string();
    return sha256Hex(bytes);
}

std::optional<std::string> hookInputDigest(std::string_view body) { return hookInputDigest(ParsedHookBody::parse(body)); }

std::optional<std::string> hookInputDigest(const ParsedHookBody& body) {
    const JSON* object = body.object();
    if (!object) return std::nullopt;
    const JSON* input = member(*object, "tool_input");
    if (!input || !input->is_object()) input = member(*object, "toolInput");
    if (!input || !input->is_object()) return std::nullopt;
    auto text = encodeJSON(*input);
    if (!text) return std::nullopt;
    return sha256Hex(*text);
}

std::optional<HeldQuestion> heldQuestion(std::string_view body) { return heldQuestion(ParsedHookBody::parse(body)); }

std::optional<HeldQuestion> heldQuestion(const ParsedHookBody& body) {
    const JSON* object = body.object();
    if (!object) return std::nullopt;
    const JSON* toolName = member(*object, "tool_name");
    if (!toolName || !toolName->is_string() || toolName->get_ref<const std::string&>() != "AskUserQuestion") return std::nullopt;
    if (member(*object, "agent_id")) return std::nullopt;
    if (!nonEmptyString(*object, "session_id")) return std::nullopt;
    const JSON* input = member(*object, "tool_input");
    if (!input || !input->is_object() || member(*input, "answers")) return std::nullopt;
    const JSON* questions = member(*input, "questions");
    if (!questions || !questions->is_array() || questions->empty() || questions->size() > 4) return std::nullopt;

    HeldQuestion held;
    std::set<std::string> texts;
    for (const JSON& q : *questions) {
        if (!q.is_object() || q.empty()) return std::nullopt;
        auto text = nonEmptyString(q, "question");
        if (!text) return std::nullopt;
        const JSON* options = member(q, "options");
        if (!options || !options->is_array() || options->size() < 2 || options->size() > 4) return std::nullopt;
        QuestionSpec spec;
        spec.text = *text;
        for (const JSON& o : *options) {
            if (!o.is_object() || o.empty()) return std::nullopt;
            auto label = nonEmptyString(o, "label");
            if (!label) return std::nullopt;
            const JSON* description = member(o, "description");
            spec.options.push_back(
                QuestionOption{*label, description && description->is_string() ? description->get<std::string>() : std::string()});
        }
        const JSON* header = member(q, "header");
        spec.header = header && header->is_string() ? header->get<std::string>() : std::string();
        const JSON* multi = member(q, "multiSelect");
        spec.multiSelect = multi && multi->is_boolean() && multi->get<bool>();
        if (!texts.insert(spec.text).second) return std::nullopt;
        held.questions.push_back(std::move(spec));
    }
    auto text = encodeJSON(*input);
    if (!text) return std::nullopt;
    held.digest = sha256Hex(*text);
    return held;
}

bool answersMatchQuestions(const std::vector<std::vector<int>>& answers, const std::vector<QuestionSpec>& questions) {
    if (answers.size() != questions.size()) return false;
    for (size_t i = 0; i < questions.size(); ++i) {
        const auto& picks = answers[i];
        if (picks.empty()) return false;
        if (picks.size() > 1 && !questions[i].multiSelect) return false;
        std::set<int> seen;
        for (int index : picks) {
            if (index < 0 || static_cast<size_t>(index) >= questions[i].options.size()) return false;
            if (!seen.insert(index).second) return false;
        }
    }
    return true;
}

}  // namespace vazadar
