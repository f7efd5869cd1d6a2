#include "VazadarIntegration/ZCode/ZCodeConfigText.hpp"

#include <nlohmann/json.hpp>

#include "VazadarIntegration/Core/JSONSpan.hpp"

namespace vazadar::ZCodeConfig {
namespace {

// The strict reader has accepted the bytes, so they are valid UTF-8 and every slice of a
// value or key is too.
struct Source {
    std::string_view bytes;

    std::string slice(int64_t start, int64_t end) const {
        return std::string(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    }
};

// From the key's opening quote through its closing quote; to the end when unterminated.
int64_t keyEnd(std::string_view bytes, int64_t open) {
    auto i = static_cast<size_t>(open) + 1;
    while (i < bytes.size()) {
        if (bytes[i] == '\\') {
            i += 2;
            continue;
        }
        if (bytes[i] == '"') return static_cast<int64_t>(i) + 1;
        ++i;
    }
    return static_cast<int64_t>(bytes.size());
}

Node convert(const Source& source, const JSONSpan& span) {
    switch (span.kind) {
    case JSONSpan::Kind::object: {
        Node node = Node::object();
        node.members.reserve(span.members.size());
        for (const auto& m : span.members) {
            node.members.push_back({m.key, source.slice(m.keyStart, keyEnd(source.bytes, m.keyStart)), convert(source, m.value)});
        }
        return node;
    }
    case JSONSpan::Kind::array: {
        Node node = Node::array();
        node.elements.reserve(span.elements.size());
        for (const auto& e : span.elements) node.elements.push_back(convert(source, e));
        return node;
    }
    case JSONSpan::Kind::string:
        return Node::scalar(source.slice(span.start, span.end), span.text);
    case JSONSpan::Kind::scalar:
        break;
    }
    return Node::scalar(source.slice(span.start, span.end));
}

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

std::optional<nlohmann::json> readValue(const std::string& text) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

std::expected<Node, FormatError> parse(std::string_view bytes) {
    const FormatError invalid{"is not valid JSON"};
    auto span = JSONSpan::parse(bytes);
    if (!span) return std::unexpected(invalid);
    const auto strict = nlohmann::json::parse(bytes, nullptr, false);
    if (strict.is_discarded() || !(strict.is_object() || strict.is_array())) return std::unexpected(invalid);
    return convert(Source{bytes}, *span);
}

void render(const Node& node, std::string& out, int depth) {
    switch (node.kind) {
    case Node::Kind::scalar:
        out += node.raw;
        return;
    case Node::Kind::object:
        if (node.members.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        for (size_t i = 0; i < node.members.size(); ++i) {
            indent(out, depth + 1);
            out += node.members[i].rawKey;
            out += ": ";
            render(node.members[i].value, out, depth + 1);
            out += i + 1 < node.members.size() ? ",\n" : "\n";
        }
        indent(out, depth);
        out += "}";
        return;
    case Node::Kind::array:
        if (node.elements.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < node.elements.size(); ++i) {
            indent(out, depth + 1);
            render(node.elements[i], out, depth + 1);
            out += i + 1 < node.elements.size() ? ",\n" : "\n";
        }
        indent(out, depth);
        out += "]";
        return;
    }
}

std::string rendered(const Node& node) {
    std::string out;
    render(node, out, 0);
    return out;
}

bool equivalent(const Node* a, const Node* b) {
    if (!a || !b) return !a && !b;
    if (*a == *b) return true;
    const auto left = readValue(rendered(*a));
    const auto right = readValue(rendered(*b));
    return left && right && *left == *right;
}

bool equivalent(const std::optional<Node>& a, const std::optional<Node>& b) {
    return equivalent(a ? &*a : nullptr, b ? &*b : nullptr);
}

}  // namespace vazadar::ZCodeConfig
