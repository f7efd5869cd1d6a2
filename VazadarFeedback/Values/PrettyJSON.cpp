#include "VazadarFeedback/Values/PrettyJSON.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace vazadar::PrettyJSON {

namespace {

void quote(std::string& out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
                else out += static_cast<char>(c);
        }
    }
    out += '"';
}

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

void write(std::string& out, const JSONValue& value, int depth) {
    switch (value.kind()) {
        case JSONValue::Kind::null: out += "null"; return;
        case JSONValue::Kind::boolean: out += *value.boolValue() ? "true" : "false"; return;
        case JSONValue::Kind::number: {
            const double number = *value.numberValue();
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
                fmt::format_to(std::back_inserter(out), "{}", static_cast<int64_t>(number));
            else
                fmt::format_to(std::back_inserter(out), "{}", number);
            return;
        }
        case JSONValue::Kind::string: quote(out, *value.stringValue()); return;
        case JSONValue::Kind::array: {
            const auto& array = *value.arrayValue();
            if (array.empty()) {
                out += "[]";
                return;
            }
            out += "[\n";
            for (size_t i = 0; i < array.size(); ++i) {
                indent(out, depth + 1);
                write(out, array[i], depth + 1);
                out += i + 1 < array.size() ? ",\n" : "\n";
            }
            indent(out, depth);
            out += ']';
            return;
        }
        case JSONValue::Kind::object: {
            const auto& object = *value.objectValue();
            if (object.empty()) {
                out += "{}";
                return;
            }
            std::vector<const std::pair<const std::string, JSONValue>*> members;
            members.reserve(object.size());
            for (const auto& member : object) members.push_back(&member);
            std::sort(members.begin(), members.end(), [](auto* a, auto* b) { return a->first < b->first; });
            out += "{\n";
            for (size_t i = 0; i < members.size(); ++i) {
                indent(out, depth + 1);
                quote(out, members[i]->first);
                out += " : ";
                write(out, members[i]->second, depth + 1);
                out += i + 1 < members.size() ? ",\n" : "\n";
            }
            indent(out, depth);
            out += '}';
            return;
        }
    }
}

}  // namespace

std::string print(const JSONValue& value) {
    std::string out;
    write(out, value, 0);
    return out;
}

}  // namespace vazadar::PrettyJSON
