#include "VazadarIntegration/Core/JSONSpan.hpp"

#include <algorithm>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {
namespace {

constexpr int maxDepth = 255;

class Cursor {
public:
    explicit Cursor(std::string_view bytes) : b_(bytes) {}

    std::expected<JSONSpan, JSONSpan::ParseError> document() {
        skipWhitespace();
        auto root = parseValue(0);
        if (!root) return root;
        skipWhitespace();
        if (at_ != size()) return fail(at_);
        return root;
    }

private:
    using Result = std::expected<JSONSpan, JSONSpan::ParseError>;

    int64_t size() const { return static_cast<int64_t>(b_.size()); }
    bool atEnd() const { return at_ >= size(); }
    unsigned char peek() const { return static_cast<unsigned char>(b_[static_cast<size_t>(at_)]); }
    static std::unexpected<JSONSpan::ParseError> fail(int64_t offset) {
        return std::unexpected(JSONSpan::ParseError{offset});
    }

    void skipWhitespace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
    }

    bool expect(unsigned char c) {
        if (atEnd() || peek() != c) return false;
        ++at_;
        return true;
    }

    Result parseValue(int depth) {
        if (depth > maxDepth || atEnd()) return fail(at_);
        JSONSpan span;
        span.start = at_;
        const unsigned char c = peek();
        if (c == '"') {
            auto text = parseString();
            if (!text) return std::unexpected(text.error());
            span.kind = JSONSpan::Kind::string;
            span.text = std::move(*text);
        } else if (c == '[') {
            span.kind = JSONSpan::Kind::array;
            ++at_;
            skipWhitespace();
            if (!atEnd() && peek() == ']') {
                ++at_;
            } else {
                while (true) {
                    skipWhitespace();
                    auto element = parseValue(depth + 1);
                    if (!element) return element;
                    span.elements.push_back(std::move(*element));
                    skipWhitespace();
                    if (!atEnd() && peek() == ',') {
                        ++at_;
                        continue;
                    }
                    break;
                }
                if (!expect(']')) return fail(at_);
            }
        } else if (c == '{') {
            span.kind = JSONSpan::Kind::object;
            ++at_;
            skipWhitespace();
            if (!atEnd() && peek() == '}') {
                ++at_;
            } else {
                while (true) {
                    skipWhitespace();
                    if (atEnd() || peek() != '"') return fail(at_);
                    JSONSpan::Member member;
                    member.keyStart = at_;
                    auto key = parseString();
                    if (!key) return std::unexpected(key.error());
                    member.key = std::move(*key);
                    skipWhitespace();
                    if (!expect(':')) return fail(at_);
                    skipWhitespace();
                    auto value = parseValue(depth + 1);
                    if (!value) return value;
                    member.value = std::move(*value);
                    span.members.push_back(std::move(member));
                    skipWhitespace();
                    if (!atEnd() && peek() == ',') {
                        ++at_;
                        continue;
                    }
                    break;
                }
                if (!expect('}')) return fail(at_);
            }
        } else if (c == 't' || c == 'f' || c == 'n') {
            const std::string_view literal = c == 't' ? "true" : c == 'f' ? "false" : "null";
            if (b_.substr(static_cast<size_t>(at_), literal.size()) != literal) return fail(span.start);
            at_ += static_cast<int64_t>(literal.size());
        } else if (auto number = parseNumber(); !number) {
            return std::unexpected(number.error());
        }
        span.end = at_;
        return span;
    }

    int digitRun() {
        int n = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            ++at_;
            ++n;
        }
        return n;
    }

    std::expected<void, JSONSpan::ParseError> parseNumber() {
        if (!atEnd() && peek() == '-') ++at_;
        if (!atEnd() && peek() == '0') {
            ++at_;
        } else if (digitRun() == 0) {
            return fail(at_);
        }
        if (!atEnd() && peek() == '.') {
            ++at_;
            if (digitRun() == 0) return fail(at_);
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++at_;
            if (!atEnd() && (peek() == '+' || peek() == '-')) ++at_;
            if (digitRun() == 0) return fail(at_);
        }
        return {};
    }

    std::optional<uint32_t> readHex4() {
        if (size() - at_ < 4) return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = static_cast<unsigned char>(b_[static_cast<size_t>(at_ + i)]);
            uint32_t digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return std::nullopt;
            value = value * 16 + digit;
        }
        at_ += 4;
        return value;
    }

    std::expected<std::string, JSONSpan::ParseError> parseString() {
        ++at_;
        std::string buffer;
        while (true) {
            if (atEnd()) return fail(size());
            const unsigned char c = peek();
            if (c == '"') {
                ++at_;
                break;
            }
            if (c < 0x20) return fail(at_);
            if (c != '\\') {
                buffer += static_cast<char>(c);
                ++at_;
                continue;
            }
            ++at_;
            if (atEnd()) return fail(size());
            const unsigned char e = peek();
            ++at_;
            switch (e) {
                case '"': buffer += '"'; break;
                case '\\': buffer += '\\'; break;
                case '/': buffer += '/'; break;
                case 'b': buffer += '\x08'; break;
                case 'f': buffer += '\x0C'; break;
                case 'n': buffer += '\n'; break;
                case 'r': buffer += '\r'; break;
                case 't': buffer += '\t'; break;
                case 'u': {
                    const int64_t digitsAt = at_;
                    auto unit = readHex4();
                    if (!unit) return fail(digitsAt);
                    char32_t point = *unit;
                    if (*unit >= 0xD800 && *unit <= 0xDBFF && size() - at_ >= 2 && b_[static_cast<size_t>(at_)] == '\\' &&
                        b_[static_cast<size_t>(at_ + 1)] == 'u') {
                        const int64_t backslash = at_;
                        at_ += 2;
                        const int64_t lowAt = at_;
                        auto low = readHex4();
                        if (!low) return fail(lowAt);
                        if (*low >= 0xDC00 && *low <= 0xDFFF) {
                            point = 0x10000 + (*unit - 0xD800) * 0x400 + (*low - 0xDC00);
                        } else {
                            at_ = backslash;
                            point = 0xFFFD;
                        }
                    } else if (*unit >= 0xD800 && *unit <= 0xDFFF) {
                        point = 0xFFFD;
                    }
                    unicode::appendUTF8(buffer, point);
                    break;
                }
                default: return fail(at_ - 1);
            }
        }
        if (unicode::isValidUTF8(buffer)) return buffer;
        return unicode::sanitizeUTF8(buffer);
    }

    std::string_view b_;
    int64_t at_ = 0;
};

}  // namespace

std::expected<JSONSpan, JSONSpan::ParseError> JSONSpan::parse(std::string_view bytes) { return Cursor(bytes).document(); }

const JSONSpan::Member* JSONSpan::member(std::string_view key) const {
    for (const auto& m : members) {
        if (m.key == key) return &m;
    }
    return nullptr;
}

namespace JSONSpanEdits {

std::optional<std::string> indentation(std::string_view bytes, int64_t p) {
    if (p <= 0) return std::nullopt;
    int64_t k = p - 1;
    while (k >= 0 && (bytes[static_cast<size_t>(k)] == ' ' || bytes[static_cast<size_t>(k)] == '\t')) --k;
    if (k < 0 || bytes[static_cast<size_t>(k)] != '\n') return std::nullopt;
    return std::string(bytes.substr(static_cast<size_t>(k + 1), static_cast<size_t>(p - k - 1)));
}

std::string reindented(std::string_view text, std::string_view indent) {
    if (indent.empty()) return std::string(text);
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n') out += indent;
    }
    return out;
}

std::vector<Range> removalRanges(const std::vector<int64_t>& starts, const std::vector<int64_t>& ends,
                                 const std::set<size_t>& removing) {
    const size_t n = starts.size();
    if (n == 0) return {};
    if (removing.size() >= n) return {{starts.front(), ends.back()}};
    std::vector<Range> ranges;
    size_t k = 0;
    if (removing.contains(0)) {
        while (removing.contains(k)) ++k;
        ranges.emplace_back(starts[0], starts[k]);
    }
    for (size_t i : removing) {
        if (i > k && i < n) ranges.emplace_back(ends[i - 1], ends[i]);
    }
    return ranges;
}

std::string applyInsertions(std::string_view bytes, std::vector<std::pair<int64_t, std::string>> insertions) {
    std::stable_sort(insertions.begin(), insertions.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string out(bytes);
    for (const auto& [offset, text] : insertions) out.insert(static_cast<size_t>(offset), text);
    return out;
}

std::string applyRemovals(std::string_view bytes, std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first > b.first; });
    std::string out(bytes);
    for (const auto& [lower, upper] : ranges) out.erase(static_cast<size_t>(lower), static_cast<size_t>(upper - lower));
    return out;
}

}  // namespace JSONSpanEdits
}  // namespace vazadar
