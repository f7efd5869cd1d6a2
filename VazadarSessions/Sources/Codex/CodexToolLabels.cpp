#include "VazadarSessions/Sources/Codex/CodexToolLabels.hpp"

#include <array>
#include <filesystem>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/HookPayload/QuestionSpecs.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"

namespace vazadar {

namespace {

constexpr size_t questionTitleLimit = 200;
constexpr size_t commandDetailLimit = 80;
constexpr size_t toolLabelLimit = 40;

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (auto candidate : names)
        if (name == candidate) return true;
    return false;
}

std::string labelWithDetail(std::string_view word, std::string_view detail) {
    std::string cut = singleLine(detail, commandDetailLimit);
    if (cut.empty()) return std::string(word);
    return std::string(word) + "  " + cut;
}

// The last path component, or the whole text when that component is empty.
std::string lastComponent(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last.empty() ? path : last;
}

std::optional<JSONValue> decodedArguments(const JSONValue* arguments) {
    if (!arguments) return std::nullopt;
    auto text = arguments->stringValue();
    if (!text) return std::nullopt;
    auto decoded = JSONValue::decode(*text);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

}  // namespace

std::string codexToolLabel(std::string_view name, const std::optional<std::string>& ns) {
    if (isOneOf(name, {"exec", "exec_command", "shell", "local_shell", "container.exec"})) return "Running";
    if (name == "apply_patch") return "Edit";
    if (isOneOf(name, {"request_user_input", "request_user_input_async"})) return "Question";
    if (ns && *ns == "clock") return "Waiting";
    if (name == "sleep") return "Waiting";
    if (ns && *ns == "collaboration") return "Agents";
    if (isOneOf(name, {"spawn_agent", "send_message", "wait_agent", "followup_task", "list_agents"})) return "Agents";
    if (name.starts_with("mcp__")) return toolLabel(name, nullptr, std::nullopt, false);
    if (ns) return singleLine(*ns + "\u00B7" + std::string(name), toolLabelLimit);
    return singleLine(name, toolLabelLimit);
}

std::string codexCommandLabel(const JSONValue& item) {
    const JSONValue* first = nullptr;
    if (const JSONValue* parsed = item.member("parsed_cmd"); parsed && parsed->arrayValue() && !parsed->arrayValue()->empty())
        first = &parsed->arrayValue()->front();
    if (first) {
        auto type = payload::string(*first, "type");
        if (type == "read") {
            auto source = payload::nonEmptyString(*first, "name");
            if (!source) source = payload::nonEmptyString(*first, "path");
            return source ? labelWithDetail("Read", lastComponent(*source)) : "Read";
        }
        if (type == "search") {
            if (auto query = payload::nonEmptyString(*first, "query")) return labelWithDetail("Search", *query);
            if (auto path = payload::nonEmptyString(*first, "path")) return labelWithDetail("Search", lastComponent(*path));
            return "Search";
        }
        if (type == "list_files") {
            if (auto path = payload::nonEmptyString(*first, "path")) return labelWithDetail("List", lastComponent(*path));
            return "List";
        }
    }
    std::optional<std::string> command;
    if (first) command = payload::nonEmptyString(*first, "cmd");
    if (!command) {
        const JSONValue* raw = item.member("command");
        if (raw && raw->arrayValue()) {
            for (auto it = raw->arrayValue()->rbegin(); it != raw->arrayValue()->rend(); ++it)
                if (auto text = it->stringValue()) {
                    command = std::string(*text);
                    break;
                }
        } else if (raw && raw->stringValue()) {
            command = std::string(*raw->stringValue());
        }
    }
    if (!command) return "Shell";
    return labelWithDetail("Shell", firstLine(*command));
}

std::optional<std::string> codexQuestionTitle(const JSONValue* arguments) {
    auto decoded = decodedArguments(arguments);
    if (!decoded) return std::nullopt;
    const JSONValue* questions = decoded->member("questions");
    const JSONValue* first = questions ? questions->element(0) : nullptr;
    if (!first) return std::nullopt;
    for (const char* key : {"question", "title", "header"})
        if (auto text = payload::nonEmptyString(*first, key)) return truncatedToUTF8Bytes(*text, questionTitleLimit);
    return std::nullopt;
}

std::vector<QuestionSpec> codexQuestionSpecs(const JSONValue* arguments) {
    auto decoded = decodedArguments(arguments);
    if (!decoded) return {};
    const JSONValue* questions = decoded->member("questions");
    if (!questions) return {};
    JSON tree = toJSON(*questions);
    return questionSpecs(&tree).value_or(std::vector<QuestionSpec>{});
}

}  // namespace vazadar
