#include "VazadarSessions/Sources/Codex/FrameRouteScanner.hpp"

#include <charconv>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

using Path = std::vector<std::string>;

bool isRoute(const Path& path) {
    static const Path routes[] = {{"type"}, {"method"}, {"version"}, {"params", "conversationId"}, {"params", "hostId"}};
    for (const auto& route : routes)
        if (path == route) return true;
    return false;
}

std::optional<int64_t> decimalInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    std::string_view number = text.front() == '+' ? text.substr(1) : text;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

}  // namespace

Path FrameRouteScanner::valuePath() const {
    if (stack_.empty()) return {};
    Path path = stack_.back().path;
    if (stack_.back().key) path.push_back(*stack_.back().key);
    return path;
}

void FrameRouteScanner::feed(std::string_view chunk) {
    for (char b : chunk) {
        if (inString_) {
            if (collecting_) {
                if (token_.size() > maxStringBytes - 1) {
                    collecting_ = false;
                    token_.clear();
                } else {
                    token_.push_back(b);
                }
            }
            if (escaped_) {
                escaped_ = false;
                continue;
            }
            if (b == '\\') {
                escaped_ = true;
                continue;
            }
            if (b != '"') continue;
            endString();
            continue;
        }
        if (scalar_) {
            if (b == ',' || b == ']' || b == '}' || static_cast<unsigned char>(b) <= 0x20) {
                endScalar();
            } else {
                if (token_.size() < maxScalarBytes) token_.push_back(b);
                continue;
            }
        }
        outside(b);
    }
}

void FrameRouteScanner::endString() {
    inString_ = false;
    std::optional<std::string> value;
    if (collecting_) {
        if (auto decoded = JSONValue::decode(token_))
            if (auto text = decoded->stringValue()) value = std::string(*text);
    }
    if (stringIsKey_) {
        if (stack_.empty()) {
            valid_ = false;
        } else {
            stack_.back().key = value;
            stack_.back().expectsKey = false;
            if (!value) valid_ = false;
        }
    } else {
        if (value) {
            Path path = valuePath();
            if (path == Path{"params", "conversationId"}) {
                if (conversationID_ && *conversationID_ != *value) valid_ = false;
                conversationID_ = value;
            } else if (path == Path{"params", "hostId"}) {
                hostID_ = value;
            } else if (path == Path{"type"}) {
                type_ = value;
            } else if (path == Path{"method"}) {
                method_ = value;
            }
        }
        if (!stack_.empty()) stack_.back().key.reset();
    }
    token_.clear();
}

void FrameRouteScanner::endScalar() {
    if (valuePath() == Path{"version"}) version_ = decimalInteger(unicode::sanitizeUTF8(token_));
    scalar_ = false;
    token_.clear();
    if (!stack_.empty()) stack_.back().key.reset();
}

void FrameRouteScanner::outside(char b) {
    if (static_cast<unsigned char>(b) <= 0x20 || b == ':') return;
    switch (b) {
    case '"': {
        inString_ = true;
        escaped_ = false;
        stringIsKey_ = !stack_.empty() && stack_.back().object && stack_.back().expectsKey;
        collecting_ = stringIsKey_ || isRoute(valuePath());
        token_.clear();
        if (collecting_) token_.push_back('"');
        return;
    }
    case ',':
        if (!stack_.empty()) stack_.back().expectsKey = stack_.back().object;
        return;
    case '{':
    case '[':
        if (stack_.size() > maxDepth - 1) {
            valid_ = false;
            return;
        }
        stack_.push_back(Context{b == '{', valuePath(), std::nullopt, b == '{'});
        return;
    case '}':
    case ']':
        if (stack_.empty()) {
            valid_ = false;
            return;
        }
        stack_.pop_back();
        if (!stack_.empty()) stack_.back().key.reset();
        return;
    default:
        scalar_ = true;
        token_.assign(1, b);
        return;
    }
}

}  // namespace vazadar
