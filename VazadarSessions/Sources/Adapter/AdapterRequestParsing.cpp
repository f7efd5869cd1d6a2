#include "VazadarSessions/Sources/Adapter/AdapterRequestParsing.hpp"

#include <set>

#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterFieldRules.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"

namespace vazadar::AdapterRequestParsing {

namespace {

namespace R = AdapterFieldRules;

const JSONValue* member(const JSONValue::Object& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

AdapterFailure invalid(const std::string& field, const std::string& message) {
    return adapterFailure(422, "invalid_field", message, field);
}

std::string requestID(const JSONValue* value, const std::string& field) {
    if (!value) throw invalidField(field, ": required");
    auto text = value->stringValue();
    auto scalars = text ? unicode::decodeUTF8(*text).size() : 0;
    if (!text || scalars < 1 || scalars > 128) throw invalidField(field, ": a string of 1 to 128 characters");
    return R::identifier(*text, field);
}

// Optional text: absent gives "", anything but a string fails.
std::string optionalText(const JSONValue* value, const std::string& field, int64_t max) {
    return R::visibleText(value, field, 0, max).value_or("");
}

}  // namespace

Parsed parse(const JSONValue::Object& object, const std::string& p) {
    const auto* approval = member(object, "approval");
    const auto* question = member(object, "question");
    bool hasApproval = approval && !approval->isNull(), hasQuestion = question && !question->isNull();
    if (hasApproval && hasQuestion) throw invalid(p + "approval", "one pending request per session");
    if (!hasApproval && !hasQuestion) return Parsed{approval || question ? Parsed::Kind::cleared : Parsed::Kind::unchanged, {}};
    const std::string m = hasApproval ? "approval" : "question";
    const auto* body = (hasApproval ? approval : question)->objectValue();
    if (!body) throw invalid(p + m, "request must be an object with id");
    AdapterRequest request;
    request.id = requestID(member(*body, "id"), p + m + ".id");
    if (hasApproval) {
        const std::string tool = p + "approval.toolName";
        auto toolName = *R::visibleText(member(*body, "toolName"), tool, 1, 80, true);
        if (InteractiveTools::contains(toolName)) throw invalid(tool, "interactive tools must use question");
        auto summary = *R::visibleText(member(*body, "commandSummary"), p + "approval.commandSummary", 1, 512, true);
        request.content = AdapterRequest::Approval{toolName, summary};
    } else {
        const auto* list = member(*body, "questions");
        const auto* questions = list ? list->arrayValue() : nullptr;
        if (!questions || questions->empty() || questions->size() > 4) throw invalid(p + "question.questions", "1...4 questions required");
        AdapterRequest::Question content;
        for (size_t i = 0; i < questions->size(); ++i) {
            const std::string q = p + "question.questions[" + std::to_string(i) + "]";
            const auto* object = (*questions)[i].objectValue();
            const auto* optionsValue = object ? member(*object, "options") : nullptr;
            const auto* options = optionsValue ? optionsValue->arrayValue() : nullptr;
            if (!options || options->size() < 2 || options->size() > 4) throw invalid(q, "question requires 2...4 options");
            QuestionSpec spec;
            spec.text = *R::visibleText(member(*object, "text"), q + ".text", 1, 1024, true);
            spec.header = optionalText(member(*object, "header"), q + ".header", 12);
            spec.multiSelect = R::boolean(member(*object, "multiSelect"), q + ".multiSelect").value_or(false);
            std::set<std::string> labels;
            for (size_t j = 0; j < options->size(); ++j) {
                const std::string o = q + ".options[" + std::to_string(j) + "]";
                const auto* option = (*options)[j].objectValue();
                if (!option) throw invalid(o, "option must be an object");
                QuestionOption entry;
                entry.label = *R::visibleText(member(*option, "label"), o + ".label", 1, 120, true);
                entry.description = optionalText(member(*option, "description"), o + ".description", 512);
                labels.insert(entry.label);
                spec.options.push_back(std::move(entry));
            }
            if (labels.size() != spec.options.size()) throw invalid(q, "option labels must be unique");
            content.questions.push_back(std::move(spec));
        }
        request.content = std::move(content);
    }
    request.correlationID = "adapter:" + randomUUIDText();
    request.requestedAt = Date::distantPast();
    return Parsed{Parsed::Kind::request, std::move(request)};
}

void admit(const Parsed& parsed, AdapterStoredSession& stored, std::optional<AdapterEventChannel>& channel,
           AgentCapabilities capabilities, Date now) {
    auto activity = stored.session.activity;
    if (parsed.kind == Parsed::Kind::cleared) stored.request.reset();
    if (parsed.kind == Parsed::Kind::request) {
        const auto& next = *parsed.request;
        bool approval = next.isApproval();
        auto needed = approval ? AgentCapabilities::approvals : AgentCapabilities::questions;
        auto waiting = approval ? SessionActivity::waitingPermission : SessionActivity::waitingQuestion;
        if (!capabilities.contains(needed) || !channel || activity != waiting)
            throw adapterFailure(422, "invalid_field", "pending request requires capability and matching waiting activity");
        if (stored.request && stored.request->id == next.id) {
            if (stored.request->content != next.content)
                throw adapterFailure(409, "stale_request", "request content changed; use a fresh id");
        } else {
            if (channel->usedRequestIDs.contains(next.id))
                throw adapterFailure(409, "stale_request", "request id was already used; use a fresh id");
            if (channel->usedRequestIDs.size() >= AdapterEventChannel::maxRequestIDs)
                throw adapterFailure(422, "limit_exceeded", "registration request id limit reached");
            channel->usedRequestIDs.insert(next.id);
            stored.request = next;
            stored.request->requestedAt = now;
        }
    }
    if (stored.request) {
        auto waiting = stored.request->isApproval() ? SessionActivity::waitingPermission : SessionActivity::waitingQuestion;
        if (activity != waiting) stored.request.reset();
    }
}

std::string questionDigest(const AdapterRequest& request) {
    JSONValue::Array questions;
    if (const auto* question = std::get_if<AdapterRequest::Question>(&request.content)) {
        for (const auto& spec : question->questions) {
            JSONValue::Array options;
            for (const auto& option : spec.options)
                options.emplace_back(JSONValue::Object{{"description", option.description}, {"label", option.label}});
            questions.emplace_back(JSONValue::Object{{"header", spec.header},
                                                     {"multiSelect", spec.multiSelect},
                                                     {"options", std::move(options)},
                                                     {"text", spec.text}});
        }
    }
    return sha256Hex(JSONValue(std::move(questions)).sortedJSONData().value_or("[]"));
}

}  // namespace vazadar::AdapterRequestParsing
