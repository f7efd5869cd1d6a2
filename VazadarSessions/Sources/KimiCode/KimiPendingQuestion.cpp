#include "VazadarSessions/Sources/KimiCode/KimiPendingQuestion.hpp"

#include <algorithm>

#include "VazadarSessions/Sources/KimiCode/KimiInteractionIdentity.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiJSONFields.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiServerDate.hpp"

namespace vazadar {

std::optional<KimiQuestionOption> KimiQuestionOption::fromJSON(const JSONValue& object) {
    if (!object.objectValue()) return std::nullopt;
    auto id = kimi_json::nonEmptyString(object, "id");
    auto label = kimi_json::nonEmptyString(object, "label");
    if (!id || !label) return std::nullopt;
    return KimiQuestionOption{*id, *label, kimi_json::string(object, "description")};
}

std::optional<KimiQuestionItem> KimiQuestionItem::fromJSON(const JSONValue& object) {
    if (!object.objectValue()) return std::nullopt;
    auto id = kimi_json::nonEmptyString(object, "id");
    auto question = kimi_json::nonEmptyString(object, "question");
    const JSONValue* options = object.member("options");
    const JSONValue::Array* list = options ? options->arrayValue() : nullptr;
    if (!id || !question || !list || list->size() < 2 || list->size() > 4) return std::nullopt;
    KimiQuestionItem item;
    item.id = *id;
    item.question = *question;
    item.header = kimi_json::string(object, "header");
    item.body = kimi_json::string(object, "body");
    for (const auto& element : *list) {
        auto option = KimiQuestionOption::fromJSON(element);
        if (!option) return std::nullopt;
        item.options.push_back(std::move(*option));
    }
    item.multi_select = kimi_json::boolean(object, "multi_select");
    return item;
}

std::optional<KimiPendingQuestion> KimiPendingQuestion::fromJSON(const JSONValue& object) {
    if (!object.objectValue()) return std::nullopt;
    auto questionID = kimi_json::nonEmptyString(object, "question_id");
    auto session = kimi_json::nonEmptyString(object, "session_id");
    const JSONValue* items = object.member("questions");
    const JSONValue::Array* list = items ? items->arrayValue() : nullptr;
    if (!questionID || !session || !list || list->empty() || list->size() > 4) return std::nullopt;
    KimiPendingQuestion q;
    q.question_id = *questionID;
    q.session_id = *session;
    q.agent_id = kimi_json::string(object, "agent_id");
    q.turn_id = kimi_json::integer(object, "turn_id");
    q.tool_call_id = kimi_json::string(object, "tool_call_id");
    q.createdDate = kimiDate(object.member("created_at"));
    q.expiresDate = kimiDate(object.member("expires_at"));
    for (const auto& element : *list) {
        auto item = KimiQuestionItem::fromJSON(element);
        if (!item) return std::nullopt;
        q.questions.push_back(std::move(*item));
    }
    return q;
}

std::optional<PendingQuestionInfo> KimiPendingQuestion::pendingQuestionInfo(const std::string& owner,
                                                                            int64_t generation) const {
    if (!createdDate) return std::nullopt;
    std::vector<QuestionSpec> specs;
    std::string itemTexts;
    for (const auto& item : questions) {
        if (item.allow_other || item.options.size() < 2 || item.options.size() > 4) return std::nullopt;
        QuestionSpec spec;
        spec.text = item.question;
        spec.header = item.header.value_or("");
        spec.multiSelect = item.multi_select == true;
        std::string optionTexts;
        for (const auto& option : item.options) {
            spec.options.push_back(QuestionOption{option.label, option.description.value_or("")});
            if (!optionTexts.empty()) optionTexts += ",";
            optionTexts += option.id + ":" + option.label + ":" + option.description.value_or("");
        }
        specs.push_back(std::move(spec));
        if (!itemTexts.empty()) itemTexts += ";";
        itemTexts += item.id + ":" + item.question + ":" + item.header.value_or("") + ":" + item.body.value_or("") + ":" +
                     (item.multi_select == true ? "true" : "false") + ":[" + optionTexts + "]";
    }
    std::string text = "question|" + owner + "|" + session_id + "|" + question_id + "|" + agent_id.value_or("") + "|" +
                       std::to_string(turn_id.value_or(0)) + "|" + tool_call_id.value_or("") + "|" + itemTexts;
    std::string digest = kimiDigestText(text);
    KimiInteractionIdentity identity{owner, generation, session_id, question_id, digest};
    PendingQuestionInfo info;
    info.requestID = identity.requestID();
    info.digest = digest;
    info.questions = std::move(specs);
    info.requestedAt = *createdDate;
    info.maxAgeSeconds = expiresDate ? std::clamp(expiresDate->timeIntervalSince(*createdDate), 1.0, 600.0) : 600.0;
    return info;
}

std::optional<std::string> encodeKimiQuestionAnswers(const std::vector<KimiQuestionItem>& questions,
                                                     const std::vector<std::vector<int>>& answers) {
    if (questions.size() != answers.size() || questions.empty() || questions.size() > 4) return std::nullopt;
    JSONValue::Object entries;
    for (size_t i = 0; i < questions.size(); ++i) {
        const KimiQuestionItem& item = questions[i];
        const std::vector<int>& picks = answers[i];
        if (item.allow_other) return std::nullopt;
        auto inRange = [&](int pick) { return pick >= 0 && static_cast<size_t>(pick) < item.options.size(); };
        JSONValue::Object entry;
        if (item.multi_select == true) {
            if (picks.empty() || !std::ranges::all_of(picks, inRange)) return std::nullopt;
            JSONValue::Array ids;
            for (int pick : picks) ids.emplace_back(item.options[static_cast<size_t>(pick)].id);
            entry.emplace("kind", "multi");
            entry.emplace("option_ids", JSONValue(std::move(ids)));
        } else {
            if (picks.size() != 1 || !inRange(picks[0])) return std::nullopt;
            entry.emplace("kind", "single");
            entry.emplace("option_id", item.options[static_cast<size_t>(picks[0])].id);
        }
        entries.insert_or_assign(item.id, JSONValue(std::move(entry)));
    }
    JSONValue::Object body;
    body.emplace("answers", JSONValue(std::move(entries)));
    body.emplace("kind", "question");
    body.emplace("method", "number_key");
    auto encoded = JSONValue(std::move(body)).sortedJSONData();
    if (!encoded) return std::nullopt;
    return *encoded;
}

}  // namespace vazadar
