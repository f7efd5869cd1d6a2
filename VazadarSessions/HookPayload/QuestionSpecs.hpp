#pragma once
// AskUserQuestion-style inputs cleaned into bounded questions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"

namespace vazadar {

// The first question's text (or header) of an "AskUserQuestion" input, else its "question".
std::optional<std::string> askUserQuestionText(std::string_view toolName, const JSON* input);
// At most four questions with at most four options, every text cut to its budget; nullopt
// for anything that is not an array or leaves nothing.
std::optional<JSON> sanitizedQuestionsJSON(const JSON* value);
std::optional<std::vector<QuestionSpec>> questionSpecs(const JSON* value);
QuestionSpec questionSpecFromJSON(const JSON& json);

}  // namespace vazadar
