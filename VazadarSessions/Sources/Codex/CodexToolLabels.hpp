#pragma once
// Labels and question texts of Codex tool calls and command executions in rollout lines.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"

namespace vazadar {

class JSONValue;

// The short label of a tool call by its name and namespace.
std::string codexToolLabel(std::string_view name, const std::optional<std::string>& toolNamespace);
// "Read", "Search", "List" or "Shell", with a detail after two blanks when there is one.
std::string codexCommandLabel(const JSONValue& item);
// The first question's title from a request's "arguments" JSON text, cut to 200 bytes.
std::optional<std::string> codexQuestionTitle(const JSONValue* arguments);
std::vector<QuestionSpec> codexQuestionSpecs(const JSONValue* arguments);

}  // namespace vazadar
