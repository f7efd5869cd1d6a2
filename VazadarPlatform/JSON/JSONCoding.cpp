#include "VazadarPlatform/JSON/JSONCoding.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstring>

#include "VazadarPlatform/Base/NumberFormat.hpp"

namespace vazadar {

std::string codingPathString(const CodingPath& path) {
    std::string out;
    for (const auto& k : path) {
        if (k.intValue) {
            out += "[" + std::to_string(*k.intValue) + "]";
        } else {
            if (!out.empty()) out += ".";
            out += k.stringValue;
        }
    }
    return out;
}

const char* toString(DecodeError::Kind kind) {
    switch (kind) {
        case DecodeError::Kind::dataCorrupted: return "dataCorrupted";
        case DecodeError::Kind::typeMismatch: return "typeMismatch";
        case DecodeError::Kind::keyNotFound: return "keyNotFound";
        case DecodeError::Kind::valueNotFound: return "valueNotFound";
    }
    return "dataCorrupted";
}

std::string DecodeError::message() const {
    std::string out = toString(kind);
    auto p = codingPathString(codingPath);
    if (!p.empty()) out += " at " + p;
    out += ": " + description;
    if (underlyingError) out += " (" + *underlyingError + ")";
    return out;
}

namespace {

const char* jsonTypeName(const JSON& j) {
    switch (j.type()) {
        case JSON::value_t::null: return "null";
        case JSON::value_t::boolean: return "bool";
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
        case JSON::value_t::number_float: return "number";
        case JSON::value_t::string: return "string";
        case JSON::value_t::array: return "array";
        case JSON::value_t::object: return "dictionary";
        default: return "value";
    }
}

CodingPath appended(const CodingPath& path, CodingKey key) {
    CodingPath p = path;
    p.push_back(std::move(key));
    return p;
}

}  // namespace

DecodeError JSONIn::typeMismatch(std::string_view expected) const {
    return error(DecodeError::Kind::typeMismatch,
                 fmt::format("Expected to decode {} but found {} instead.", expected,
                             json_->is_object() ? "a dictionary" : json_->is_array() ? "an array" : std::string("a ") + jsonTypeName(*json_)));
}

DecodeError JSONIn::nullError(std::string_view expected) const {
    return error(DecodeError::Kind::valueNotFound, fmt::format("Expected {} value but found null instead.", expected));
}

DecodeResult<std::string> JSONIn::string() const {
    if (json_->is_string()) return json_->get_ref<const std::string&>();
    if (json_->is_null()) return std::unexpected(nullError("String"));
    return std::unexpected(typeMismatch("String"));
}

DecodeResult<bool> JSONIn::boolean() const {
    if (json_->is_boolean()) return json_->get<bool>();
    if (json_->is_null()) return std::unexpected(nullError("Bool"));
    return std::unexpected(typeMismatch("Bool"));
}

DecodeResult<double> JSONIn::number() const {
    if (json_->is_number()) return json_->get<double>();
    if (json_->is_null()) return std::unexpected(nullError("Double"));
    return std::unexpected(typeMismatch("Double"));
}

DecodeResult<Date> JSONIn::date() const {
    if (json_->is_number()) return Date{json_->get<double>()};
    if (json_->is_null()) return std::unexpected(nullError("Date"));
    return std::unexpected(typeMismatch("Double"));
}

DecodeResult<int64_t> JSONIn::integer64(int64_t lo, uint64_t hi, const char* name) const {
    if (json_->is_null()) return std::unexpected(nullError(name));
    if (!json_->is_number()) return std::unexpected(typeMismatch(name));
    auto doesNotFit = [&] {
        return corrupted(fmt::format("Parsed JSON number <{}> does not fit in {}.", json_->dump(), name));
    };
    if (json_->is_number_integer() && !json_->is_number_unsigned()) {
        int64_t v = json_->get<int64_t>();
        if (v < lo || (v > 0 && static_cast<uint64_t>(v) > hi)) return std::unexpected(doesNotFit());
        return v;
    }
    if (json_->is_number_unsigned()) {
        uint64_t v = json_->get<uint64_t>();
        if (v > hi) return std::unexpected(doesNotFit());
        return static_cast<int64_t>(v);
    }
    double d = json_->get<double>();
    auto v = checkedIntegerCast<int64_t>(d);
    if (!v || static_cast<double>(*v) != d || *v < lo || (*v > 0 && static_cast<uint64_t>(*v) > hi)) return std::unexpected(doesNotFit());
    return *v;
}

DecodeResult<uint64_t> JSONIn::unsigned64() const {
    if (json_->is_null()) return std::unexpected(nullError("UInt64"));
    if (!json_->is_number()) return std::unexpected(typeMismatch("UInt64"));
    auto doesNotFit = [&] { return corrupted(fmt::format("Parsed JSON number <{}> does not fit in UInt64.", json_->dump())); };
    if (json_->is_number_unsigned()) return json_->get<uint64_t>();
    if (json_->is_number_integer()) {
        int64_t v = json_->get<int64_t>();
        if (v < 0) return std::unexpected(doesNotFit());
        return static_cast<uint64_t>(v);
    }
    double d = json_->get<double>();
    auto v = checkedIntegerCast<uint64_t>(d);
    if (!v || static_cast<double>(*v) != d) return std::unexpected(doesNotFit());
    return *v;
}

DecodeResult<JSONIn> JSONIn::member(std::string_view key) const {
    if (!json_->is_object()) {
        if (json_->is_null()) return std::unexpected(nullError("KeyedDecodingContainer"));
        return std::unexpected(typeMismatch("Dictionary<String, Any>"));
    }
    auto it = json_->find(key);
    if (it == json_->end()) {
        return std::unexpected(error(DecodeError::Kind::keyNotFound,
                                     fmt::format("No value associated with key \"{}\".", key)));
    }
    return JSONIn(*it, appended(path_, CodingKey::key(key)));
}

DecodeResult<std::optional<JSONIn>> JSONIn::memberIfPresent(std::string_view key) const {
    if (!json_->is_object()) {
        if (json_->is_null()) return std::unexpected(nullError("KeyedDecodingContainer"));
        return std::unexpected(typeMismatch("Dictionary<String, Any>"));
    }
    auto it = json_->find(key);
    if (it == json_->end() || it->is_null()) return std::optional<JSONIn>{};
    return std::optional<JSONIn>(JSONIn(*it, appended(path_, CodingKey::key(key))));
}

bool JSONIn::contains(std::string_view key) const { return json_->is_object() && json_->find(key) != json_->end(); }

DecodeResult<std::vector<JSONIn>> JSONIn::elements() const {
    if (!json_->is_array()) {
        if (json_->is_null()) return std::unexpected(nullError("UnkeyedDecodingContainer"));
        return std::unexpected(typeMismatch("Array<Any>"));
    }
    std::vector<JSONIn> out;
    out.reserve(json_->size());
    int64_t i = 0;
    for (const auto& e : *json_) out.emplace_back(e, appended(path_, CodingKey::index(i++)));
    return out;
}

DecodeResult<std::vector<std::pair<std::string, JSONIn>>> JSONIn::members() const {
    if (!json_->is_object()) {
        if (json_->is_null()) return std::unexpected(nullError("KeyedDecodingContainer"));
        return std::unexpected(typeMismatch("Dictionary<String, Any>"));
    }
    std::vector<std::pair<std::string, JSONIn>> out;
    out.reserve(json_->size());
    for (auto it = json_->begin(); it != json_->end(); ++it) out.emplace_back(it.key(), JSONIn(*it, appended(path_, CodingKey::key(it.key()))));
    return out;
}

// ---- documents ----------------------------------------------------------------------------

bool jsonNestsDeeperThan(std::string_view bytes, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char ch : bytes) {
        if (inString) {
            if (escaped) escaped = false;
            else if (ch == '"') inString = false;
            else if (ch == '\\') escaped = true;
            continue;
        }
        switch (ch) {
            case '"': inString = true; escaped = false; break;
            case '[':
            case '{':
                if (++depth > limit) return true;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return false;
}

DecodeResult<JSON> parseJSON(std::string_view bytes, int maxDepth) {
    if (jsonNestsDeeperThan(bytes, maxDepth)) {
        return std::unexpected(DecodeError::corrupted({}, fmt::format("JSON nests deeper than {} levels", maxDepth)));
    }
    try {
        return JSON::parse(bytes.begin(), bytes.end());
    } catch (const JSON::exception& e) {
        DecodeError err = DecodeError::corrupted({}, "The given data was not valid JSON.");
        err.underlyingError = e.what();
        return std::unexpected(err);
    }
}

namespace {

struct Writer {
    std::string out;
    bool pretty = false;
    bool escapeSlashes = false;

    // A string's JSON text; "/" never occurs inside an escape sequence, so each one can be escaped.
    void writeString(const JSON& j) {
        std::string text = j.dump(-1, ' ', false, JSON::error_handler_t::replace);
        if (!escapeSlashes || text.find('/') == std::string::npos) {
            out += text;
            return;
        }
        for (char c : text) {
            if (c == '/') out += '\\';
            out += c;
        }
    }

    bool writeNumber(const JSON& j, const CodingPath& path, EncodeError& err) {
        if (j.is_number_integer() && !j.is_number_unsigned()) {
            out += std::to_string(j.get<int64_t>());
            return true;
        }
        if (j.is_number_unsigned()) {
            out += std::to_string(j.get<uint64_t>());
            return true;
        }
        double d = j.get<double>();
        if (!std::isfinite(d)) {
            err = EncodeError{path, fmt::format("Unable to encode {} directly in JSON.", std::isnan(d) ? "Double.nan" : (d > 0 ? "Double.infinity" : "-Double.infinity"))};
            return false;
        }
        if (d == 0) {
            out += std::signbit(d) ? "-0" : "0";
            return true;
        }
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) {
            out += std::to_string(static_cast<int64_t>(d));
            return true;
        }
        out += formatShortest(d);
        return true;
    }

    void newline(size_t depth) {
        if (!pretty) return;
        out += '\n';
        out.append(depth * 2, ' ');
    }

    // Iterative writer: an explicit stack, so deep trees cannot overflow the C++ stack.
    // Frames keep only the step to the child in progress; a path is built on error.
    bool write(const JSON& root, EncodeError& err) {
        struct Frame {
            const JSON* node;
            JSON::const_iterator it;
            bool started = false;
            int64_t index = 0;
            const std::string* key = nullptr;
        };
        std::vector<Frame> stack;
        auto pathHere = [&] {
            CodingPath path;
            path.reserve(stack.size());
            for (const auto& f : stack) path.push_back(f.key ? CodingKey::key(*f.key) : CodingKey::index(f.index - 1));
            return path;
        };
        auto writeScalarOrPush = [&](const JSON& j) -> bool {
            switch (j.type()) {
                case JSON::value_t::null: out += "null"; return true;
                case JSON::value_t::boolean: out += j.get<bool>() ? "true" : "false"; return true;
                case JSON::value_t::number_integer:
                case JSON::value_t::number_unsigned:
                case JSON::value_t::number_float: {
                    CodingPath none;
                    if (writeNumber(j, none, err)) return true;
                    err.codingPath = pathHere();
                    return false;
                }
                case JSON::value_t::string: writeString(j); return true;
                case JSON::value_t::array:
                case JSON::value_t::object:
                    stack.push_back(Frame{&j, j.begin(), false, 0, nullptr});
                    return true;
                default:
                    err = EncodeError{pathHere(), "Unsupported JSON value."};
                    return false;
            }
        };
        if (!writeScalarOrPush(root)) return false;
        while (!stack.empty()) {
            Frame& f = stack.back();
            bool isObject = f.node->is_object();
            if (!f.started) {
                out += isObject ? '{' : '[';
                f.started = true;
            } else if (f.it != f.node->end()) {
                out += ',';
            }
            if (f.it == f.node->end()) {
                bool empty = f.node->empty();
                stack.pop_back();
                if (!empty) newline(stack.size());
                out += isObject ? '}' : ']';
                continue;
            }
            newline(stack.size());
            auto it = f.it++;
            if (isObject) {
                writeString(JSON(it.key()));
                out += pretty ? " : " : ":";
                f.key = &it.key();
            } else {
                f.index++;
            }
            if (!writeScalarOrPush(*it)) return false;
        }
        return true;
    }
};

}  // namespace

EncodeResult<std::string> encodeJSON(const JSON& json, JSONWriteOptions options) {
    Writer w;
    w.escapeSlashes = options.escapeSlashes;
    EncodeError err;
    if (!w.write(json, err)) return std::unexpected(err);
    return std::move(w.out);
}

EncodeResult<std::string> encodeJSONPretty(const JSON& json) {
    Writer w;
    w.pretty = true;
    EncodeError err;
    if (!w.write(json, err)) return std::unexpected(err);
    return std::move(w.out);
}

}  // namespace vazadar
