#include "VazadarSessions/HookPayload/ToolLabel.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <memory>
#include <vector>

#include <boost/url/parse.hpp>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentMeta.hpp"
#include "VazadarSessions/HookPayload/QuestionSpecs.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONMember.hpp"

namespace vazadar {

namespace {

template <size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    for (auto n : names)
        if (n == name) return true;
    return false;
}

constexpr std::array<std::string_view, 18> builtinToolNames = {
    "exec",          "exec_command",  "shell",       "local_shell",       "container.exec",           "write_stdin",
    "apply_patch",   "view_image",    "web_search",  "update_plan",       "request_user_input",       "request_user_input_async",
    "sleep",         "spawn_agent",   "send_message", "wait_agent",       "followup_task",            "list_agents"};

constexpr std::array<std::string_view, 11> shellTools = {"Bash", "BashOutput", "KillShell", "KillBash", "PowerShell", "exec",
                                                         "exec_command", "shell", "local_shell", "container.exec", "write_stdin"};
constexpr std::array<std::string_view, 5> editTools = {"Edit", "MultiEdit", "Write", "NotebookEdit", "apply_patch"};
constexpr std::array<std::string_view, 7> readTools = {"Read", "NotebookRead", "Grep", "Glob", "LS", "ToolSearch", "view_image"};
constexpr std::array<std::string_view, 3> webTools = {"WebFetch", "WebSearch", "web_search"};
constexpr std::array<std::string_view, 8> delegateTools = {"Task", "Agent", "Workflow", "spawn_agent", "send_message",
                                                           "wait_agent", "followup_task", "list_agents"};
constexpr std::array<std::string_view, 3> planTools = {"TodoWrite", "Skill", "update_plan"};

std::string lastPathComponent(const std::string& path) {
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    size_t slash = p.rfind('/');
    std::string component(slash == std::string_view::npos ? p : p.substr(slash + 1));
    return component.empty() ? path : component;
}

std::optional<std::string> urlHost(const std::string& text) {
    auto parsed = boost::urls::parse_uri_reference(text);
    if (!parsed || !parsed->has_authority()) return std::nullopt;
    std::string host = parsed->host();
    if (host.empty()) return std::nullopt;
    return host;
}

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

// export const meta = { … name: '…' } with the shortest runs, as in the Claude source.
const pcre2_code* workflowMetaNameRegex() {
    static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        const char* pattern = R"(export\s+const\s+meta\s*=\s*\{[\s\S]{0,8192}?\bname\s*:\s*(['"])(.*?)\1)";
        int error = 0;
        PCRE2_SIZE offset = 0;
        return std::unique_ptr<pcre2_code, CodeDeleter>(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern),
                                                                      PCRE2_ZERO_TERMINATED, PCRE2_UTF, &error, &offset, nullptr));
    }();
    return code.get();
}

}  // namespace

bool isBuiltinToolName(std::string_view toolName) { return contains(builtinToolNames, toolName); }

bool isQuestionToolName(std::string_view toolName) { return toolName == "AskUserQuestion" || toolName == "ExitPlanMode"; }

ToolKind toolKindFor(std::string_view toolName, std::optional<std::string_view> mcpServer) {
    if (mcpServer && !mcpServer->empty() && !isBuiltinToolName(toolName)) {
        if (*mcpServer == "collaboration") return ToolKind::delegate;
        if (*mcpServer == "clock") return ToolKind::other;
        return ToolKind::integration;
    }
    if (toolName.starts_with("mcp__")) return ToolKind::integration;
    if (contains(shellTools, toolName)) return ToolKind::shell;
    if (contains(editTools, toolName)) return ToolKind::edit;
    if (contains(readTools, toolName)) return ToolKind::read;
    if (contains(webTools, toolName)) return ToolKind::web;
    if (contains(delegateTools, toolName)) return ToolKind::delegate;
    if (contains(planTools, toolName)) return ToolKind::plan;
    return ToolKind::other;
}

std::optional<std::string> workflowNameFromScript(std::string_view script) {
    std::string head = unicode::sanitizeUTF8(unicode::prefixUTF8(script, 8192));
    const pcre2_code* code = workflowMetaNameRegex();
    if (!code) return std::nullopt;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(pcre2_match_data_create_from_pattern(code, nullptr),
                                                                              &pcre2_match_data_free);
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(head.data()), head.size(), 0, 0, match.get(), nullptr);
    if (rc < 3) return std::nullopt;
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
    std::string name = head.substr(ovector[4], ovector[5] - ovector[4]);
    return sanitizedLabel(JSON(name));
}

std::string toolLabel(std::string_view toolName, const JSON* input, std::optional<std::string_view> mcpServer,
                      bool preferCommand) {
    if (toolName.starts_with("mcp__")) {
        std::string_view rest = toolName.substr(5);
        std::vector<std::string_view> pieces;
        size_t start = 0;
        while (true) {
            size_t at = rest.find("__", start);
            if (at == std::string_view::npos) {
                pieces.push_back(rest.substr(start));
                break;
            }
            pieces.push_back(rest.substr(start, at - start));
            start = at + 2;
        }
        std::string server = mcpServer ? std::string(*mcpServer) : std::string(pieces.empty() ? "" : pieces[0]);
        std::string tool;
        for (size_t i = 1; i < pieces.size(); ++i) {
            if (i > 1) tool += "__";
            tool += pieces[i];
        }
        std::string label = server;
        if (!tool.empty()) label += "\xC2\xB7" + tool;
        if (label.empty()) label = std::string(toolName);
        return singleLine(label, 40);
    }

    auto s = [&](std::string_view key) { return nonEmptyString(input, key); };
    std::optional<std::string> detail;
    if (toolName == "Bash" || toolName == "BashOutput" || toolName == "PowerShell") {
        detail = preferCommand ? (s("command") ? s("command") : s("description")) : (s("description") ? s("description") : s("command"));
    } else if (toolName == "Read" || toolName == "Edit" || toolName == "Write" || toolName == "MultiEdit") {
        if (auto p = s("file_path")) detail = lastPathComponent(*p);
    } else if (toolName == "NotebookEdit" || toolName == "NotebookRead") {
        if (auto p = s("notebook_path")) detail = lastPathComponent(*p);
        else if (auto f = s("file_path")) detail = lastPathComponent(*f);
    } else if (toolName == "Grep" || toolName == "Glob") {
        detail = s("pattern");
    } else if (toolName == "WebFetch") {
        if (auto url = s("url")) {
            auto host = urlHost(*url);
            detail = host ? host : url;
        }
    } else if (toolName == "WebSearch") {
        detail = s("query");
    } else if (toolName == "Agent" || toolName == "Task") {
        detail = s("description") ? s("description") : s("subagent_type");
    } else if (toolName == "Workflow") {
        detail = s("description");
        if (!detail) {
            if (auto script = s("script")) detail = workflowNameFromScript(*script);
        }
    } else if (toolName == "AskUserQuestion") {
        detail = askUserQuestionText(toolName, input);
    } else if (toolName == "ExitPlanMode") {
        detail = "plan ready";
    } else if (toolName == "TodoWrite") {
        detail = std::nullopt;
    } else {
        detail = s("description");
    }
    std::string folded = detail ? singleLine(*detail, 80) : std::string();
    if (folded.empty()) return std::string(toolName);
    return std::string(toolName) + "  " + folded;
}

}  // namespace vazadar
