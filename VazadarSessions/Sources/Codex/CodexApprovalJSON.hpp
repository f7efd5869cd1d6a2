#pragma once
// Member lookups on an app-server message's objects: a missing member or one of another type
// gives nothing.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::CodexApprovalJSON {

const JSONValue::Object* objectMember(const JSONValue::Object& object, std::string_view key);
std::optional<std::string> textMember(const JSONValue::Object& object, std::string_view key);

}  // namespace vazadar::CodexApprovalJSON
