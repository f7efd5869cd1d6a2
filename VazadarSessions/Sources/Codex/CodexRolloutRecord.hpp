#pragma once
// Decoded Codex rollout lines: thread kind and metadata, the event a line reports, and the
// record that carries it with its timestamp and ordinal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"

namespace vazadar {

class JSONValue;

struct CodexThreadKind {
    struct User {
        std::string source;
        bool operator==(const User&) const = default;
    };
    struct Subagent {
        std::optional<std::string> parentID;
        bool operator==(const Subagent&) const = default;
    };
    struct Other {
        bool operator==(const Other&) const = default;
    };
    std::variant<User, Subagent, Other> value = Other{};

    bool operator==(const CodexThreadKind&) const = default;
    const User* user() const { return std::get_if<User>(&value); }
    // A user thread of a first-party Codex client.
    bool isFirstParty(const std::optional<std::string>& originator) const;

    static CodexThreadKind fromSource(const JSONValue* source);
    static CodexThreadKind fromSource(const JSONValue* source, const JSONValue* threadSource);
};

struct CodexThreadMeta {
    std::string id;
    std::optional<std::string> cwd = std::nullopt;
    std::optional<std::string> originator = std::nullopt;
    CodexThreadKind kind;
    std::optional<std::string> cliVersion = std::nullopt;
    bool operator==(const CodexThreadMeta&) const = default;
};

namespace CodexRolloutEvents {
struct SessionMeta {
    CodexThreadMeta meta;
    bool operator==(const SessionMeta&) const = default;
};
struct TurnContext {
    std::optional<std::string> cwd = std::nullopt;
    std::optional<std::string> model = std::nullopt;
    bool operator==(const TurnContext&) const = default;
};
struct TaskStarted {
    std::optional<std::string> turnID = std::nullopt;
    bool operator==(const TaskStarted&) const = default;
};
struct TaskComplete {
    std::optional<std::string> turnID = std::nullopt;
    std::optional<std::string> lastMessage = std::nullopt;
    std::optional<std::string> error = std::nullopt;
    bool operator==(const TaskComplete&) const = default;
};
struct TurnAborted {
    std::optional<std::string> turnID = std::nullopt;
    std::optional<std::string> reason = std::nullopt;
    bool operator==(const TurnAborted&) const = default;
};
struct ToolStarted {
    std::string callID;
    std::string label;
    std::optional<std::string> question = std::nullopt;
    bool blocksOnUser = false;
    ToolKind kind = ToolKind::other;
    std::vector<QuestionSpec> questions = {};
    bool operator==(const ToolStarted&) const = default;
};
struct ToolFinished {
    std::string callID;
    bool operator==(const ToolFinished&) const = default;
};
struct CommandCompleted {
    std::string label;
    bool operator==(const CommandCompleted&) const = default;
};
struct AgentMessage {
    std::string id;
    std::string text;
    bool operator==(const AgentMessage&) const = default;
};
struct Activity {
    bool operator==(const Activity&) const = default;
};
}  // namespace CodexRolloutEvents

// Cases in declared order: sessionMeta, turnContext, taskStarted, taskComplete, turnAborted,
// toolStarted, toolFinished, commandCompleted, agentMessage, activity.
using CodexRolloutEvent =
    std::variant<CodexRolloutEvents::SessionMeta, CodexRolloutEvents::TurnContext, CodexRolloutEvents::TaskStarted,
                 CodexRolloutEvents::TaskComplete, CodexRolloutEvents::TurnAborted, CodexRolloutEvents::ToolStarted,
                 CodexRolloutEvents::ToolFinished, CodexRolloutEvents::CommandCompleted,
                 CodexRolloutEvents::AgentMessage, CodexRolloutEvents::Activity>;

struct CodexRolloutRecord {
    std::optional<Date> timestamp = std::nullopt;
    std::optional<int64_t> ordinal = std::nullopt;
    CodexRolloutEvent event = CodexRolloutEvents::Activity{};
    std::optional<std::string> requestText = std::nullopt;

    bool operator==(const CodexRolloutRecord&) const = default;

    // Decodes one rollout object; never fails (a non-object gives an activity record).
    static CodexRolloutRecord fromObject(const JSONValue& object);
};

// "2025-01-02T03:04:05.678Z" (exactly 24 characters), read as UTC.
std::optional<Date> parseCodexTimestamp(std::string_view text);

}  // namespace vazadar
