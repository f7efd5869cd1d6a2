#pragma once
// AskUserQuestion-style inputs cleaned into bounded questions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JSONCoding.hpp"
#include "PendingQuestionInfo.hpp"

namespace vazadar {

// The first question's text (or header) of an "AskUserQuestion" input, else its "question".
std::optional<std::string> askUserQuestionText(std::string_view toolName, const Json* input);
// At most four questions with at most four options, every text cut to its budget; nullopt
// for anything that is not an array or leaves nothing.
std::optional<Json> sanitizedQuestionsJSON(const Json* value);
std::optional<std::vector<QuestionSpec>> questionSpecs(const Json* value);
QuestionSpec questionSpecFromJSON(const Json& json);

}  // namespace vazadar
