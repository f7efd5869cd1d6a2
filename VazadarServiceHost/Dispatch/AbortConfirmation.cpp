#include "VazadarServiceHost/Dispatch/AbortConfirmation.hpp"

#include "VazadarServiceHost/Dispatch/DispatcherJSON.hpp"

namespace vazadar {

std::optional<std::string> confirmedAbortRunId(const JSONValue& result, std::string_view runId) {
    const JSONValue* isError = result.member("isError");
    if (!isError || isError->boolValue() != false) return std::nullopt;
    const JSONValue* content = result.member("content");
    const JSONValue::Array* elements = content ? content->arrayValue() : nullptr;
    if (!elements || elements->empty()) return std::nullopt;
    for (const JSONValue& element : *elements)
        if (!element.objectValue()) return std::nullopt;
    const JSONValue* text = elements->front().member("text");
    auto textValue = text ? text->stringValue() : std::nullopt;
    if (!textValue) return std::nullopt;
    auto object = jsonObject(*textValue);
    if (!object) return std::nullopt;
    auto flag = [&](const char* name) {
        const JSONValue* member = object->member(name);
        return member && member->boolValue() == true;
    };
    if (!flag("ok") && !flag("authorized_abort")) return std::nullopt;
    const JSONValue* run = object->member("run_id");
    if (!run || run->stringValue() != runId) return std::nullopt;
    return std::string(runId);
}

}  // namespace vazadar
