#include "VazadarSessions/Sources/Codex/FrameRouteScanner.hpp"

#include <algorithm>
#include <charconv>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {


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

FrameRouteScanner::Member FrameRouteScanner::valueMember() const {
    if (stack_.empty() || !stack_.back().key) return Member::none;
    const std::string& key = *stack_.back().key;
    switch (stack_.back().path) {
    case Place::top:
        if (key == "type") return Member::type;
        if (key == "method") return Member::method;
        if (key == "version") return Member::version;
        return Member::none;
    case Place::params:
        if (key == "conversationId") return Member::conversationID;
        if (key == "hostId") return Member::hostID;
        return Member::none;
    case Place::elsewhere: return Member::none;
    }
    return Member::none;
}

FrameRouteScanner::Place FrameRouteScanner::valuePlace() const {
    if (stack_.empty()) return Place::top;
    const Context& c = stack_.back();
    if (!c.key) return c.path;  // array elements add nothing to a path
    if (c.path == Place::top && *c.key == "params") return Place::params;
    return Place::elsewhere;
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
        std::string_view inner = std::string_view(token_).substr(1, token_.size() - 2);
        bool plain = std::none_of(inner.begin(), inner.end(), [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20; });
        if (plain && unicode::isValidUTF8(inner)) {
            // Without escapes the JSON reader would give the text itself.
            value = std::string(inner);
        } else if (auto decoded = JSONValue::decode(token_)) {
            if (auto text = decoded->stringValue()) value = std::string(*text);
        }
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
            switch (valueMember()) {
            case Member::conversationID:
                if (conversationID_ && *conversationID_ != *value) valid_ = false;
                conversationID_ = value;
                break;
            case Member::hostID: hostID_ = value; break;
            case Member::type: type_ = value; break;
            case Member::method: method_ = value; break;
            default: break;
            }
        }
        if (!stack_.empty()) stack_.back().key.reset();
    }
    token_.clear();
}

void FrameRouteScanner::endScalar() {
    if (valueMember() == Member::version) version_ = decimalInteger(unicode::sanitizeUTF8(token_));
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
        collecting_ = stringIsKey_ || valueMember() != Member::none;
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
        stack_.push_back(Context{b == '{', valuePlace(), std::nullopt, b == '{'});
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
