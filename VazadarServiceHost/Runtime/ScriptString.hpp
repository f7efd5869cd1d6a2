#pragma once
// A JavaScriptCore string owned once, made from and read as UTF-8.
#include <JavaScriptCore/JavaScript.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vazadar {

class ScriptString {
public:
    explicit ScriptString(std::string_view utf8);
    // Takes over a string the engine handed out with a "Copy" or "Create" call.
    static ScriptString adopt(JSStringRef string) { return ScriptString(string); }
    ScriptString(ScriptString&& other) noexcept : string_(std::exchange(other.string_, nullptr)) {}
    ScriptString& operator=(ScriptString&& other) noexcept {
        if (this != &other) {
            release();
            string_ = std::exchange(other.string_, nullptr);
        }
        return *this;
    }
    ScriptString(const ScriptString&) = delete;
    ~ScriptString() { release(); }

    JSStringRef get() const { return string_; }
    explicit operator bool() const { return string_ != nullptr; }
    std::string utf8() const;

    // The string value of a script value (its toString), or nothing when that throws.
    static std::optional<std::string> convert(JSContextRef ctx, JSValueRef value, JSValueRef* exception);
    static JSValueRef makeValue(JSContextRef ctx, std::string_view utf8);

private:
    explicit ScriptString(JSStringRef string) : string_(string) {}
    void release();
    JSStringRef string_ = nullptr;
};

}  // namespace vazadar
