#include "VazadarIntegration/Core/OrderedJSON.hpp"

#include <cstdio>

namespace vazadar {

std::string OrderedJSON::quote(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

void OrderedJSON::write(std::string& out, int depth) const {
    if (const auto* text = std::get_if<std::string>(&value_)) {
        out += quote(*text);
    } else if (const auto* number = std::get_if<int64_t>(&value_)) {
        out += std::to_string(*number);
    } else if (const auto* flag = std::get_if<bool>(&value_)) {
        out += *flag ? "true" : "false";
    } else if (const auto* elements = std::get_if<Array>(&value_)) {
        if (elements->empty()) {
            out += "[]";
            return;
        }
        const std::string inner(2 * (depth + 1), ' '), outer(2 * depth, ' ');
        out += "[\n";
        for (size_t i = 0; i < elements->size(); ++i) {
            out += inner;
            (*elements)[i].write(out, depth + 1);
            if (i + 1 < elements->size()) out += ',';
            out += '\n';
        }
        out += outer + "]";
    } else if (const auto* members = std::get_if<Object>(&value_)) {
        if (members->empty()) {
            out += "{}";
            return;
        }
        const std::string inner(2 * (depth + 1), ' '), outer(2 * depth, ' ');
        out += "{\n";
        for (size_t i = 0; i < members->size(); ++i) {
            out += inner + quote((*members)[i].first) + ": ";
            (*members)[i].second.write(out, depth + 1);
            if (i + 1 < members->size()) out += ',';
            out += '\n';
        }
        out += outer + "}";
    }
}

std::string OrderedJSON::text() const {
    std::string out;
    write(out, 0);
    return out;
}

}  // namespace vazadar
