#include "VazadarPhonePad/Relay/RelayRender.hpp"

#include <algorithm>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

// The size of the render object's canonical bytes.
std::expected<int64_t, RelayCoreError> jsonSize(const RelayRender& render) {
    auto bytes = RelayCoding::jsonData(RelayRender::json(render));
    if (!bytes) return std::unexpected(bytes.error());
    return static_cast<int64_t>(bytes->size());
}

bool isArrayOf(const JSON* value, bool (JSON::*kind)() const noexcept) {
    return value && value->is_array() && std::all_of(value->begin(), value->end(), [&](const JSON& e) { return (e.*kind)(); });
}

}  // namespace

std::expected<RelayRender, RelayCoreError> RelayRender::make(std::string title, std::string body, std::vector<Option> options,
                                                             std::vector<std::string> actions, bool complete) {
    if (!complete && !actions.empty()) return std::unexpected(RelayCoreError::actionsNotAllowedOnIncompleteRender());
    return RelayRender(std::move(title), std::move(body), std::move(options), std::move(actions), complete);
}

std::expected<RelayRender, RelayCoreError> RelayRender::fitted(std::string title, std::string body, std::vector<Option> options,
                                                               std::vector<std::string> actions, int64_t maxBytes) {
    RelayRender full(title, std::move(body), std::move(options), std::move(actions), true);
    auto size = jsonSize(full);
    if (!size) return std::unexpected(size.error());
    if (*size <= maxBytes) return full;
    RelayRender placeholder(std::move(title), std::string(fallbackBody), {}, {}, false);
    size = jsonSize(placeholder);
    if (!size) return std::unexpected(size.error());
    if (*size <= maxBytes) return placeholder;
    return std::unexpected(RelayCoreError::renderTooLarge(*size));
}

JSON RelayRender::json(const RelayRender& render) {
    JSON options = JSON::array();
    for (const auto& option : render.options_) options.push_back(JSON{{"i", option.index}, {"label", option.label}});
    JSON actions = JSON::array();
    for (const auto& action : render.actions_) actions.push_back(action);
    return JSON{
        {"title", render.title_}, {"body", render.body_}, {"options", std::move(options)}, {"actions", std::move(actions)},
        {"complete", render.complete_},
    };
}

std::expected<void, RelayCoreError> RelayRender::validate(const JSON& object) {
    auto member = [&](const char* key) -> const JSON* {
        if (!object.is_object()) return nullptr;
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    };
    const auto complete = RelayCoding::boolValue(member("complete"));
    const JSON* actions = member("actions");
    const JSON* title = member("title");
    const JSON* body = member("body");
    if (!complete || !isArrayOf(actions, &JSON::is_string) || !title || !title->is_string() || !body || !body->is_string() ||
        !isArrayOf(member("options"), &JSON::is_object))
        return std::unexpected(RelayCoreError::invalidFieldLength("render"));
    if (!*complete && !actions->empty()) return std::unexpected(RelayCoreError::actionsNotAllowedOnIncompleteRender());
    return {};
}

std::expected<RelayCanonicalJSON, RelayCoreError> RelayRender::canonicalForm() const {
    const JSON object = json(*this);
    if (auto valid = validate(object); !valid) return std::unexpected(valid.error());
    return RelayCoding::canonicalJSON(object);
}

}  // namespace vazadar
