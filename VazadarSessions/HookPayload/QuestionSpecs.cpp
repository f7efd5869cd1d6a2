#include "VazadarSessions/HookPayload/QuestionSpecs.hpp"

#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONMember.hpp"

namespace vazadar {

namespace {
std::string stringOrEmpty(const JSON* value) {
    return value && value->is_string() ? value->get<std::string>() : std::string();
}
}  // namespace

std::optional<std::string> askUserQuestionText(std::string_view toolName, const JSON* input) {
    if (toolName != "AskUserQuestion" || !input) return std::nullopt;
    const JSON* questions = member(input, "questions");
    if (questions && questions->is_array() && !questions->empty()) {
        const JSON& first = (*questions)[0];
        if (auto q = nonEmptyString(first, "question")) return q;
        if (auto h = nonEmptyString(first, "header")) return h;
    }
    return nonEmptyString(input, "question");
}

std::optional<JSON> sanitizedQuestionsJSON(const JSON* value) {
    if (!value || !value->is_array()) return std::nullopt;
    JSON out = JSON::array();
    for (const JSON& element : *value) {
        if (out.size() >= 4) break;
        auto text = nonEmptyString(element, "question");
        if (!text) continue;
        JSON options = JSON::array();
        const JSON* rawOptions = member(element, "options");
        if (rawOptions && rawOptions->is_array()) {
            for (const JSON& option : *rawOptions) {
                if (options.size() >= 4) break;
                auto label = nonEmptyString(option, "label");
                if (!label) continue;
                JSON kept = JSON::object();
                kept["label"] = truncatedToUTF8Bytes(*label, 80);
                kept["description"] = truncatedToUTF8Bytes(stringOrEmpty(member(option, "description")), 200);
                options.push_back(std::move(kept));
            }
        }
        const JSON* multi = member(element, "multiSelect");
        JSON question = JSON::object();
        question["question"] = truncatedToUTF8Bytes(*text, 400);
        question["header"] = truncatedToUTF8Bytes(stringOrEmpty(member(element, "header")), 40);
        question["multiSelect"] = multi && multi->is_boolean() ? multi->get<bool>() : false;
        question["options"] = std::move(options);
        out.push_back(std::move(question));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

QuestionSpec questionSpecFromJSON(const JSON& json) {
    QuestionSpec spec;
    spec.text = stringOrEmpty(member(json, "question"));
    spec.header = stringOrEmpty(member(json, "header"));
    const JSON* multi = member(json, "multiSelect");
    spec.multiSelect = multi && multi->is_boolean() && multi->get<bool>();
    const JSON* options = member(json, "options");
    if (options && options->is_array()) {
        for (const JSON& option : *options)
            spec.options.push_back(QuestionOption{stringOrEmpty(member(option, "label")), stringOrEmpty(member(option, "description"))});
    }
    return spec;
}

std::optional<std::vector<QuestionSpec>> questionSpecs(const JSON* value) {
    auto cleaned = sanitizedQuestionsJSON(value);
    if (!cleaned) return std::nullopt;
    std::vector<QuestionSpec> specs;
    for (const JSON& q : *cleaned) specs.push_back(questionSpecFromJSON(q));
    return specs;
}

}  // namespace vazadar
