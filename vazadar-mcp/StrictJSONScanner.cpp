#include "vazadar-mcp/StrictJSONScanner.hpp"

#include <algorithm>

namespace vazadar::mcp {

namespace {

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void appendUTF8(std::string& out, unsigned scalar) {
    if (scalar < 0x80) {
        out += static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        out += static_cast<char>(0xC0 | (scalar >> 6));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += static_cast<char>(0xE0 | (scalar >> 12));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (scalar >> 18));
        out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    }
}

constexpr const char* replacement = "\xEF\xBF\xBD";

}  // namespace

void StrictJSONScanner::skipWhitespace() {
    while (cursor_ < bytes_.size() && isWhitespace(bytes_[cursor_])) ++cursor_;
}

bool StrictJSONScanner::expectLiteral(std::string_view word) {
    if (bytes_.substr(cursor_, word.size()) != word) return false;
    cursor_ += word.size();
    return true;
}

bool StrictJSONScanner::skipNumber() {
    auto peek = [&] { return cursor_ < bytes_.size() ? bytes_[cursor_] : '\0'; };
    if (peek() == '-') ++cursor_;
    if (peek() == '0') {
        ++cursor_;
    } else if (peek() >= '1' && peek() <= '9') {
        while (isDigit(peek())) ++cursor_;
    } else {
        return false;
    }
    if (peek() == '.') {
        ++cursor_;
        if (!isDigit(peek())) return false;
        while (isDigit(peek())) ++cursor_;
    }
    if (peek() == 'e' || peek() == 'E') {
        ++cursor_;
        if (peek() == '+' || peek() == '-') ++cursor_;
        if (!isDigit(peek())) return false;
        while (isDigit(peek())) ++cursor_;
    }
    return true;
}

template <typename OnMember>
bool StrictJSONScanner::scanObject(OnMember&& onMember) {
    ++cursor_;  // "{"
    skipWhitespace();
    if (cursor_ < bytes_.size() && bytes_[cursor_] == '}') {
        ++cursor_;
        return true;
    }
    while (true) {
        auto key = decodeString();
        if (!key) return false;
        skipWhitespace();
        if (atEnd() || bytes_[cursor_] != ':') return false;
        ++cursor_;
        if (!onMember(*key)) return false;
        skipWhitespace();
        if (atEnd()) return false;
        char c = bytes_[cursor_++];
        if (c == '}') return true;
        if (c != ',') return false;
    }
}

bool StrictJSONScanner::skipValue(int depth) {
    if (depth > maxDepth) return false;
    skipWhitespace();
    if (atEnd()) return false;
    switch (bytes_[cursor_]) {
    case '"':
        return scanString(nullptr);
    case '[': {
        ++cursor_;
        skipWhitespace();
        if (!atEnd() && bytes_[cursor_] == ']') {
            ++cursor_;
            return true;
        }
        while (true) {
            if (!skipValue(depth + 1)) return false;
            skipWhitespace();
            if (atEnd()) return false;
            char c = bytes_[cursor_++];
            if (c == ']') return true;
            if (c != ',') return false;
        }
    }
    case '{':
        return scanObject([&](const std::string&) { return skipValue(depth + 1); });
    case 't':
        return expectLiteral("true");
    case 'f':
        return expectLiteral("false");
    case 'n':
        return expectLiteral("null");
    default:
        return skipNumber();
    }
}

std::optional<unsigned> StrictJSONScanner::hexUnit() {
    if (bytes_.size() - cursor_ < 4) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        char c = bytes_[cursor_ + i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * 16 + digit;
    }
    cursor_ += 4;
    return value;
}

std::optional<std::string> StrictJSONScanner::decodeString() {
    std::string out;
    if (!scanString(&out)) return std::nullopt;
    return out;
}

bool StrictJSONScanner::scanString(std::string* decoded) {
    skipWhitespace();
    if (atEnd() || bytes_[cursor_] != '"') return false;
    ++cursor_;
    std::string scratch;
    std::string& out = decoded ? *decoded : scratch;
    while (!atEnd()) {
        // Plain bytes in one step.
        std::size_t run = cursor_;
        while (run < bytes_.size()) {
            auto b = static_cast<unsigned char>(bytes_[run]);
            if (b == '"' || b == '\\' || b < 0x20) break;
            ++run;
        }
        if (decoded) out.append(bytes_.substr(cursor_, run - cursor_));
        cursor_ = run;
        if (atEnd()) break;
        auto c = static_cast<unsigned char>(bytes_[cursor_++]);
        if (c == '"') return true;
        if (c < 0x20) return false;
        if (atEnd()) return false;
        char e = bytes_[cursor_++];
        switch (e) {
        case '"': out += '"'; break;
        case '/': out += '/'; break;
        case '\\': out += '\\'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            auto unit = hexUnit();
            if (!unit) return false;
            if (*unit >= 0xD800 && *unit <= 0xDBFF && bytes_.substr(cursor_, 2) == "\\u") {
                std::size_t mark = cursor_;
                cursor_ += 2;
                auto low = hexUnit();
                if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                    appendUTF8(out, 0x10000 + (*unit - 0xD800) * 0x400 + (*low - 0xDC00));
                    break;
                }
                // Not a low surrogate: the high one stands alone and the next escape is read on its own.
                cursor_ = mark;
            }
            if (*unit >= 0xD800 && *unit <= 0xDFFF) out += replacement;
            else appendUTF8(out, *unit);
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

std::optional<std::map<std::string, std::string>> StrictJSONScanner::pickMembers(
    std::string_view bytes, const std::vector<std::string_view>& keys) {
    StrictJSONScanner scanner(bytes);
    scanner.skipWhitespace();
    if (scanner.atEnd() || bytes[scanner.cursor_] != '{') return std::nullopt;
    std::map<std::string, std::string> picked;
    bool ok = scanner.scanObject([&](const std::string& key) {
        scanner.skipWhitespace();
        std::size_t start = scanner.cursor_;
        if (!scanner.skipValue(1)) return false;
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            picked[key] = validUTF8(bytes.substr(start, scanner.cursor_ - start));
        return true;
    });
    if (!ok) return std::nullopt;
    scanner.skipWhitespace();
    if (!scanner.atEnd()) return std::nullopt;
    return picked;
}

ParsedRequest StrictJSONScanner::parseRequest(std::string_view bytes) {
    ParsedRequest invalid;
    StrictJSONScanner scanner(bytes);
    scanner.skipWhitespace();
    if (scanner.atEnd()) return invalid;
    if (bytes[scanner.cursor_] != '{') {
        if (!scanner.skipValue(0)) return invalid;
        scanner.skipWhitespace();
        return scanner.atEnd() ? ParsedRequest{ParsedRequest::Kind::notObject, {}, {}} : invalid;
    }
    ParsedRequest result{ParsedRequest::Kind::request, {}, {}};
    bool ok = scanner.scanObject([&](const std::string& key) {
        scanner.skipWhitespace();
        std::size_t start = scanner.cursor_;
        if (key == "method") {
            auto method = scanner.decodeString();
            if (!method) return false;
            result.method = validUTF8(*method);
            return true;
        }
        if (!scanner.skipValue(1)) return false;
        if (key == "id") result.id = validUTF8(bytes.substr(start, scanner.cursor_ - start));
        return true;
    });
    if (!ok) return invalid;
    scanner.skipWhitespace();
    if (!scanner.atEnd()) return invalid;
    if (result.id == "null") result.id.reset();
    return result;
}

std::optional<std::string> StrictJSONScanner::literalContent(std::string_view raw) {
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::nullopt;
    return validUTF8(raw.substr(1, raw.size() - 2));
}

std::string StrictJSONScanner::jsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

std::string StrictJSONScanner::validUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        int length = 0;
        unsigned low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) length = 2;
        else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        }
        if (length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        std::size_t j = 1;
        for (; j < static_cast<std::size_t>(length) && i + j < bytes.size(); ++j) {
            auto c = static_cast<unsigned char>(bytes[i + j]);
            unsigned lo = j == 1 ? low : 0x80, hi = j == 1 ? high : 0xBF;
            if (c < lo || c > hi) break;
        }
        if (j == static_cast<std::size_t>(length)) {
            out.append(bytes.substr(i, j));
        } else {
            out += replacement;
        }
        i += j;
    }
    return out;
}

}  // namespace vazadar::mcp
