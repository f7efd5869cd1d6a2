#include "HookServer/QuestionSpecs.hpp"

#include "HookServer/TextCutting.hpp"

namespace vazadar {

namespace {
const Json* member(const Json* object, std::string_view key) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}
std::string stringOrEmpty(const Json* value) {
    return value && value->is_string() ? value->get<std::string>() : std::string();
}
}  // namespace

std::optional<std::string> askUserQuestionText(std::string_view toolName, const Json* input) {
    if (toolName != "AskUserQuestion" || !input) return std::nullopt;
    const Json* questions = member(input, "questions");
    if (questions && questions->is_array() && !questions->empty()) {
        const Json& first = (*questions)[0];
        if (auto q = nonEmptyString("question", &first)) return q;
        if (auto h = nonEmptyString("header", &first)) return h;
    }
    return nonEmptyString("question", input);
}

std::optional<Json> sanitizedQuestionsJSON(const Json* value) {
    if (!value || !value->is_array()) return std::nullopt;
    Json out = Json::array();
    for (const Json& element : *value) {
        if (out.size() >= 4) break;
        auto text = nonEmptyString("question", &element);
        if (!text) continue;
        Json options = Json::array();
        const Json* rawOptions = member(&element, "options");
        if (rawOptions && rawOptions->is_array()) {
            for (const Json& option : *rawOptions) {
                if (options.size() >= 4) break;
                auto label = nonEmptyString("label", &option);
                if (!label) continue;
                Json kept = Json::object();
                kept["label"] = truncatedToUTF8Bytes(*label, 80);
                kept["description"] = truncatedToUTF8Bytes(stringOrEmpty(member(&option, "description")), 200);
                options.push_back(std::move(kept));
            }
        }
        const Json* multi = member(&element, "multiSelect");
        Json question = Json::object();
        question["question"] = truncatedToUTF8Bytes(*text, 400);
        question["header"] = truncatedToUTF8Bytes(stringOrEmpty(member(&element, "header")), 40);
        question["multiSelect"] = multi && multi->is_boolean() ? multi->get<bool>() : false;
        question["options"] = std::move(options);
        out.push_back(std::move(question));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

QuestionSpec questionSpecFromJSON(const Json& json) {
    QuestionSpec spec;
    spec.text = stringOrEmpty(member(&json, "question"));
    spec.header = stringOrEmpty(member(&json, "header"));
    const Json* multi = member(&json, "multiSelect");
    spec.multiSelect = multi && multi->is_boolean() && multi->get<bool>();
    const Json* options = member(&json, "options");
    if (options && options->is_array()) {
        for (const Json& option : *options)
            spec.options.push_back(QuestionOption{stringOrEmpty(member(&option, "label")), stringOrEmpty(member(&option, "description"))});
    }
    return spec;
}

std::optional<std::vector<QuestionSpec>> questionSpecs(const Json* value) {
    auto cleaned = sanitizedQuestionsJSON(value);
    if (!cleaned) return std::nullopt;
    std::vector<QuestionSpec> specs;
    for (const Json& q : *cleaned) specs.push_back(questionSpecFromJSON(q));
    return specs;
}

}  // namespace vazadar
