#pragma once
// The JSON coding layer: nlohmann::json is only the parser and the tree; decoding and
// encoding of the system's types go through JSONIn / toJSON with coding paths and the
// four decode error kinds.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

template <class T>
DecodeResult<T> decodeValue(const JSONIn& in);

// A read-only view of one value in a parsed document, with its coding path.
class JSONIn {
public:
    explicit JSONIn(const JSON& json, CodingPath path = {}) : json_(&json), path_(std::move(path)) {}

    const JSON& json() const { return *json_; }
    const CodingPath& codingPath() const { return path_; }
    bool isNull() const { return json_->is_null(); }
    bool isObject() const { return json_->is_object(); }
    bool isArray() const { return json_->is_array(); }

    // Single values. Null gives valueNotFound, another JSON type typeMismatch.
    DecodeResult<std::string> string() const;
    DecodeResult<bool> boolean() const;
    DecodeResult<double> number() const;
    DecodeResult<Date> date() const;  // seconds since the reference date
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    DecodeResult<I> integer() const;

    // Keyed access. A missing member is keyNotFound; a non-object is typeMismatch.
    DecodeResult<JSONIn> member(std::string_view key) const;
    // Missing or null member gives nullopt; a non-object is typeMismatch.
    DecodeResult<std::optional<JSONIn>> memberIfPresent(std::string_view key) const;
    bool contains(std::string_view key) const;

    // Required member of type T: missing is keyNotFound, null is valueNotFound.
    template <class T>
    DecodeResult<T> decode(std::string_view key) const {
        auto m = member(key);
        if (!m) return std::unexpected(m.error());
        if (m->isNull()) return std::unexpected(m->nullError(typeName<T>()));
        return decodeValue<T>(*m);
    }
    // Optional member: missing or null gives nullopt.
    template <class T>
    DecodeResult<std::optional<T>> decodeIfPresent(std::string_view key) const {
        auto m = memberIfPresent(key);
        if (!m) return std::unexpected(m.error());
        if (!*m) return std::optional<T>{};
        auto v = decodeValue<T>(**m);
        if (!v) return std::unexpected(v.error());
        return std::optional<T>(std::move(*v));
    }

    // Unkeyed access: the elements of an array with their paths.
    DecodeResult<std::vector<JSONIn>> elements() const;
    // Object members in key order.
    DecodeResult<std::vector<std::pair<std::string, JSONIn>>> members() const;

    DecodeError error(DecodeError::Kind kind, std::string description) const {
        return DecodeError{kind, path_, std::move(description), std::nullopt};
    }
    DecodeError corrupted(std::string description) const { return error(DecodeError::Kind::dataCorrupted, std::move(description)); }
    DecodeError typeMismatch(std::string_view expected) const;
    DecodeError nullError(std::string_view expected) const;

    template <class T>
    static constexpr const char* typeName() {
        if constexpr (std::is_same_v<T, std::string>) return "String";
        else if constexpr (std::is_same_v<T, bool>) return "Bool";
        else if constexpr (std::is_floating_point_v<T>) return "Double";
        else if constexpr (std::is_integral_v<T>) return "Int";
        else if constexpr (std::is_same_v<T, Date>) return "Date";
        else return "value";
    }

private:
    DecodeResult<int64_t> integer64(int64_t lo, uint64_t hi, const char* name) const;
    DecodeResult<uint64_t> unsigned64() const;

    const JSON* json_;
    CodingPath path_;
};

template <std::integral I>
    requires(!std::same_as<I, bool>)
DecodeResult<I> JSONIn::integer() const {
    if constexpr (std::is_same_v<I, uint64_t> || std::is_same_v<I, unsigned long long> || std::is_same_v<I, unsigned long>) {
        auto v = unsigned64();
        if (!v) return std::unexpected(v.error());
        return static_cast<I>(*v);
    } else {
        constexpr const char* name = std::is_signed_v<I> ? (sizeof(I) == 8 ? "Int" : sizeof(I) == 4 ? "Int32" : sizeof(I) == 2 ? "Int16" : "Int8")
                                                         : (sizeof(I) == 4 ? "UInt32" : sizeof(I) == 2 ? "UInt16" : "UInt8");
        auto v = integer64(static_cast<int64_t>(std::numeric_limits<I>::min()), static_cast<uint64_t>(std::numeric_limits<I>::max()), name);
        if (!v) return std::unexpected(v.error());
        return static_cast<I>(*v);
    }
}

// ---- decoding of the basic types and containers -------------------------------------

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
}  // namespace detail

template <class T>
DecodeResult<T> decodeValue(const JSONIn& in) {
    if constexpr (std::is_same_v<T, std::string>) {
        return in.string();
    } else if constexpr (std::is_same_v<T, bool>) {
        return in.boolean();
    } else if constexpr (std::is_floating_point_v<T>) {
        auto d = in.number();
        if (!d) return std::unexpected(d.error());
        return static_cast<T>(*d);
    } else if constexpr (std::is_integral_v<T>) {
        return in.template integer<T>();
    } else if constexpr (std::is_same_v<T, Date>) {
        return in.date();
    } else if constexpr (std::is_same_v<T, JSON>) {
        return in.json();
    } else if constexpr (detail::IsOptional<T>::value) {
        if (in.isNull()) return T{};
        auto v = decodeValue<typename T::value_type>(in);
        if (!v) return std::unexpected(v.error());
        return T(std::move(*v));
    } else if constexpr (detail::IsVector<T>::value) {
        auto els = in.elements();
        if (!els) return std::unexpected(els.error());
        T out;
        out.reserve(els->size());
        for (const auto& e : *els) {
            if (e.isNull() && !detail::IsOptional<typename T::value_type>::value)
                return std::unexpected(e.nullError(JSONIn::typeName<typename T::value_type>()));
            auto v = decodeValue<typename T::value_type>(e);
            if (!v) return std::unexpected(v.error());
            out.push_back(std::move(*v));
        }
        return out;
    } else if constexpr (detail::IsStringMap<T>::value) {
        auto ms = in.members();
        if (!ms) return std::unexpected(ms.error());
        T out;
        for (const auto& [k, e] : *ms) {
            auto v = decodeValue<typename T::mapped_type>(e);
            if (!v) return std::unexpected(v.error());
            out.emplace(k, std::move(*v));
        }
        return out;
    } else {
        return fromJSON(in, JSONTag<T>{});
    }
}

// ---- encoding ---------------------------------------------------------------------------

inline JSON toJSON(const std::string& v) { return JSON(v); }
inline JSON toJSON(std::string_view v) { return JSON(std::string(v)); }
inline JSON toJSON(const char* v) { return JSON(std::string(v)); }
inline JSON toJSON(bool v) { return JSON(v); }
inline JSON toJSON(double v) { return JSON(v); }
inline JSON toJSON(Date v) { return JSON(v.secondsSinceReferenceDate); }
inline JSON toJSON(const JSON& v) { return v; }
template <std::integral I>
    requires(!std::same_as<I, bool>)
JSON toJSON(I v) {
    return JSON(v);
}
template <class T>
JSON toJSON(const std::vector<T>& values) {
    JSON out = JSON::array();
    for (const auto& v : values) out.push_back(toJSON(v));
    return out;
}
template <class V, class C, class A>
JSON toJSON(const std::map<std::string, V, C, A>& values) {
    JSON out = JSON::object();
    for (const auto& [k, v] : values) out[k] = toJSON(v);
    return out;
}
template <class T>
JSON toJSON(const std::optional<T>& value) {
    return value ? toJSON(*value) : JSON(nullptr);
}

// An enumeration with raw text values is its raw value string; any other string is data
// corrupted, another JSON type a type mismatch.
template <RawValueEnum E>
JSON toJSON(E value) {
    return JSON(std::string(toString(value)));
}
template <RawValueEnum E>
DecodeResult<E> fromJSON(const JSONIn& in, JSONTag<E>) {
    auto s = in.string();
    if (!s) return std::unexpected(s.error());
    if (auto value = fromString<E>(*s)) return *value;
    return std::unexpected(
        in.corrupted("Cannot initialize " + std::string(RawValueNames<E>::typeName) + " from invalid String value " + *s));
}

// Builds a JSON object; optional members are left out when absent, never written as null.
class JSONObjectOut {
public:
    template <class T>
    JSONObjectOut& put(std::string_view key, const T& value) {
        json_[std::string(key)] = toJSON(value);
        return *this;
    }
    template <class T>
    JSONObjectOut& putIfPresent(std::string_view key, const std::optional<T>& value) {
        if (value) json_[std::string(key)] = toJSON(*value);
        return *this;
    }
    JSON take() { return std::move(json_); }

private:
    JSON json_ = JSON::object();
};

// ---- documents --------------------------------------------------------------------------

// The nesting pre-scan: true when the bytes open more than `limit` arrays/objects at once.
// Looks only at brackets, braces, quotes and backslashes; strings do not count.
bool jsonNestsDeeperThan(std::string_view bytes, int limit);

inline constexpr int kMaximumJSONNestingDepth = 64;

// Parses JSON bytes (after the nesting pre-scan) into the tree.
// Nesting errors: dataCorrupted, empty path, "JSON nests deeper than 64 levels".
// Syntax errors: dataCorrupted "The given data was not valid JSON." with the reader's message.
DecodeResult<JSON> parseJSON(std::string_view bytes, int maxDepth = kMaximumJSONNestingDepth);

template <class T>
DecodeResult<T> decodeJSON(std::string_view bytes) {
    auto tree = parseJSON(bytes);
    if (!tree) return std::unexpected(tree.error());
    JSONIn in(*tree);
    if (in.isNull() && !detail::IsOptional<T>::value) return std::unexpected(in.nullError(JSONIn::typeName<T>()));
    return decodeValue<T>(in);
}

// Compact JSON with sorted keys and "/" unescaped unless the options ask for "\/". Fails on
// a non-finite number. Integral doubles within 2^53 are written without a fraction ("3", not "3.0").
EncodeResult<std::string> encodeJSON(const JSON& json, JSONWriteOptions options = {});

// Same with two-space indentation and " : " separators, for human-read files.
EncodeResult<std::string> encodeJSONPretty(const JSON& json);

template <class T>
    requires(!std::is_same_v<T, JSON>)
EncodeResult<std::string> encodeJSON(const T& value) {
    return encodeJSON(toJSON(value));
}

}  // namespace vazadar
