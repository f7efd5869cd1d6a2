#pragma once
// The answerable form of a Codex desktop user-input request: each question's id and trimmed
// option labels, and a digest of the exact questions the user saw.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct CodexDesktopDecodedQuestions;

struct CodexDesktopQuestionAnswer {
    struct Question {
        std::string id;
        std::vector<std::string> labels;
        bool operator==(const Question&) const = default;
    };

    // Sorted-key JSON of the raw questions above this size is not answerable.
    static constexpr size_t maxQuestionsJSONBytes = 32768;

    std::vector<Question> questions;
    std::string digest;

    bool operator==(const CodexDesktopQuestionAnswer&) const = default;

    // The shown questions of a request's "questions" and, when they qualify, the answerable form.
    static std::optional<CodexDesktopDecodedQuestions> decodeQuestions(const JSONValue* raw);
    static std::optional<CodexDesktopQuestionAnswer> make(const std::vector<QuestionSpec>& specs,
                                                          const std::vector<std::string>& ids, const JSONValue& rawQuestions);
};

struct CodexDesktopDecodedQuestions {
    std::vector<QuestionSpec> specs;
    std::optional<CodexDesktopQuestionAnswer> answer;
};

}  // namespace vazadar
