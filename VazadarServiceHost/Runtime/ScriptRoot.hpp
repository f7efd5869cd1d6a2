#pragma once
// Keeps a script value alive while only native code holds it. The engine's collector scans
// the machine stack conservatively, but a value may also sit where it does not look (a
// sanitizer's fake stack frames, native containers).
#include <JavaScriptCore/JavaScript.h>

#include <utility>

namespace vazadar {

class ScriptRoot {
public:
    ScriptRoot(JSContextRef ctx, JSValueRef value) : ctx_(ctx), value_(value) {
        if (value_) JSValueProtect(ctx_, value_);
    }
    ScriptRoot(ScriptRoot&& other) noexcept : ctx_(other.ctx_), value_(std::exchange(other.value_, nullptr)) {}
    ScriptRoot& operator=(ScriptRoot&&) = delete;
    ScriptRoot(const ScriptRoot&) = delete;
    ScriptRoot& operator=(const ScriptRoot&) = delete;
    ~ScriptRoot() {
        if (value_) JSValueUnprotect(ctx_, value_);
    }

private:
    JSContextRef ctx_;
    JSValueRef value_;
};

}  // namespace vazadar
