#include "VazadarSessions/Sources/Codex/CodexDesktopQuestionAnswer.hpp"

#include <set>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"

namespace vazadar {

namespace {

enum class Flag { no, yes, invalid };

// Absent reads as false; anything but a boolean is invalid.
Flag optionalBool(const JSONValue* value) {
    if (!value) return Flag::no;
    auto flag = value->boolValue();
    if (!flag) return Flag::invalid;
    return *flag ? Flag::yes : Flag::no;
}

// Absent or null: empty unless required; too long, blank when required, or not a string: invalid.
std::optional<std::string> optionalText(const JSONValue* value, size_t maxBytes, bool required) {
    if (!value || value->isNull()) {
        if (required) return std::nullopt;
        return std::string();
    }
    auto text = value->stringValue();
    if (!text || text->size() > maxBytes) return std::nullopt;
    if (required && unicode::trimWhitespaceAndNewlines(*text).empty()) return std::nullopt;
    return std::string(*text);
}

std::optional<std::string> boundedString(const JSONValue* value, size_t maxBytes) {
    auto text = value ? value->stringValue() : std::nullopt;
    if (!text || text->empty() || text->size() > maxBytes) return std::nullopt;
    return std::string(*text);
}

}  // namespace

std::optional<CodexDesktopDecodedQuestions> CodexDesktopQuestionAnswer::decodeQuestions(const JSONValue* raw) {
    const auto* array = raw ? raw->arrayValue() : nullptr;
    if (!array || array->empty() || array->size() > 4) return std::nullopt;
    bool answerable = true;
    std::vector<std::string> ids;
    std::set<std::string> seen;
    std::vector<QuestionSpec> specs;
    for (const auto& question : *array) {
        if (!question.objectValue()) return std::nullopt;
        auto text = optionalText(question.member("question"), 400, true);
        auto header = optionalText(question.member("header"), 40, false);
        if (!text || !header) return std::nullopt;
        std::vector<QuestionOption> options;
        const JSONValue* rawOptions = question.member("options");
        if (rawOptions && !rawOptions->isNull()) {
            const auto* list = rawOptions->arrayValue();
            if (!list || list->size() > 4) return std::nullopt;
            for (const auto& option : *list) {
                if (!option.objectValue()) return std::nullopt;
                auto label = option.member("label") ? option.member("label")->stringValue() : std::nullopt;
                if (!label || label->size() > 80 || unicode::trimWhitespaceAndNewlines(*label).empty()) return std::nullopt;
                auto description = optionalText(option.member("description"), 200, false);
                if (!description) return std::nullopt;
                options.push_back(QuestionOption{std::string(*label), *description});
            }
        }
        auto id = boundedString(question.member("id"), 256);
        if (!id || seen.contains(*id)) {
            answerable = false;
        } else {
            seen.insert(*id);
            ids.push_back(*id);
        }
        if (answerable && options.size() >= 2 && options.size() <= 4) {
            std::set<std::string_view> labels;
            for (const auto& option : options) labels.insert(unicode::trimWhitespaceAndNewlines(option.label));
            if (optionalBool(question.member("isSecret")) != Flag::no) answerable = false;
            else if (optionalBool(question.member("multiSelect")) != Flag::no) answerable = false;
            else if (optionalBool(question.member("isOther")) == Flag::invalid) answerable = false;
            else if (labels.size() != options.size()) answerable = false;
        } else {
            answerable = false;
        }
        specs.push_back(QuestionSpec{*text, *header, false, std::move(options)});
    }
    CodexDesktopDecodedQuestions decoded{specs, std::nullopt};
    if (answerable) decoded.answer = make(specs, ids, *raw);
    return decoded;
}

std::optional<CodexDesktopQuestionAnswer> CodexDesktopQuestionAnswer::make(const std::vector<QuestionSpec>& specs,
                                                                          const std::vector<std::string>& ids,
                                                                          const JSONValue& rawQuestions) {
    if (specs.size() != ids.size()) return std::nullopt;
    auto text = rawQuestions.sortedJSONData();
    if (!text || text->size() > maxQuestionsJSONBytes) return std::nullopt;
    CodexDesktopQuestionAnswer answer;
    answer.digest = sha256Hex(*text);
    if (answer.digest.empty()) return std::nullopt;
    for (size_t i = 0; i < specs.size(); ++i) {
        Question question{ids[i], {}};
        for (const auto& option : specs[i].options)
            question.labels.emplace_back(unicode::trimWhitespaceAndNewlines(option.label));
        answer.questions.push_back(std::move(question));
    }
    return answer;
}

}  // namespace vazadar
