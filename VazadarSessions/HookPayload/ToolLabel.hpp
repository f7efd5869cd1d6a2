#pragma once
// Tool kinds and one-line tool labels across the agents' tool vocabularies.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"

namespace vazadar {

// Tool names that stay the agent's own even when an MCP server name comes with them.
bool isBuiltinToolName(std::string_view toolName);
// Tools whose call is itself a question to the user ("AskUserQuestion", "ExitPlanMode").
bool isQuestionToolName(std::string_view toolName);

// The kind of a tool from its name and the MCP server it came through.
ToolKind toolKindFor(std::string_view toolName, std::optional<std::string_view> mcpServer);

// "Bash  git status", "server·tool" for MCP tools, or the bare tool name.
std::string toolLabel(std::string_view toolName, const JSON* input, std::optional<std::string_view> mcpServer,
                      bool preferCommand);

// The name in a workflow script's meta export, cleaned; nullopt when there is none.
std::optional<std::string> workflowNameFromScript(std::string_view script);

}  // namespace vazadar
