#include "VazadarServiceHost/Runtime/ScriptString.hpp"

#include <optional>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

ScriptString::ScriptString(std::string_view utf8) {
    const std::u16string units = unicode::utf16FromUTF8(utf8);
    string_ = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size());
}

void ScriptString::release() {
    if (string_) JSStringRelease(std::exchange(string_, nullptr));
}

std::string ScriptString::utf8() const {
    if (!string_) return {};
    const JSChar* units = JSStringGetCharactersPtr(string_);
    return unicode::utf8FromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(units), JSStringGetLength(string_)));
}

std::optional<std::string> ScriptString::convert(JSContextRef ctx, JSValueRef value, JSValueRef* exception) {
    JSStringRef string = JSValueToStringCopy(ctx, value, exception);
    if (!string) return std::nullopt;
    return adopt(string).utf8();
}

JSValueRef ScriptString::makeValue(JSContextRef ctx, std::string_view utf8) {
    ScriptString string(utf8);
    return JSValueMakeString(ctx, string.get());
}

}  // namespace vazadar
