#include "VazadarSessions/Sources/Codex/CodexApprovalJSON.hpp"

namespace vazadar::CodexApprovalJSON {

const JSONValue::Object* objectMember(const JSONValue::Object& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : it->second.objectValue();
}

std::optional<std::string> textMember(const JSONValue::Object& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    auto text = it->second.stringValue();
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

}  // namespace vazadar::CodexApprovalJSON
