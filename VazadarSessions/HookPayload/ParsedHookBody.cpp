#include "VazadarSessions/HookPayload/ParsedHookBody.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

ParsedHookBody ParsedHookBody::parse(std::string_view bytes) {
    ParsedHookBody body;
    body.byteCount_ = bytes.size();
    auto tree = parseJSON(bytes);
    if (tree && tree->is_object()) body.object_ = std::make_shared<const JSON>(std::move(*tree));
    return body;
}

JSONValue ParsedHookBody::value() const {
    if (!object_) return JSONValue();
    auto value = JSONValue::fromJSON(*object_);
    return value ? std::move(*value) : JSONValue();
}

}  // namespace vazadar
