#pragma once
// A hook body parsed once, after the nesting pre-scan. The parser's tree is shared, never
// changed, by everything that reads the body (the route, the held-request facts, the answer
// to a held question), and it keeps integers exact, which the input digests rely on.
#include <cstddef>
#include <memory>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

class ParsedHookBody {
public:
    static ParsedHookBody parse(std::string_view bytes);

    ParsedHookBody() = default;
    // The body's top-level object; null when the body is not a JSON object.
    const JSON* object() const { return object_.get(); }
    size_t byteCount() const { return byteCount_; }
    // The body as a JSONValue (null when it is not a JSON object).
    JSONValue value() const;

private:
    std::shared_ptr<const JSON> object_;
    size_t byteCount_ = 0;
};

}  // namespace vazadar
