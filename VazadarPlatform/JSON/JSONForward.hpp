#pragma once
// The light half of the JSON coding layer: the tree type's name, the coding errors and
// results, and the tag the fromJSON overloads take. Value types declare their toJSON and
// fromJSON against this header; their .cpp files include JSONCoding.hpp.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vazadar {

using JSON = nlohmann::json;  // objects are std::map: keys come out sorted

// One step of a coding path: an object key or an array index.
struct CodingKey {
    std::string stringValue;
    std::optional<int64_t> intValue;

    static CodingKey key(std::string_view k) { return CodingKey{std::string(k), std::nullopt}; }
    static CodingKey index(int64_t i) { return CodingKey{"Index " + std::to_string(i), i}; }
    bool operator==(const CodingKey&) const = default;
};
using CodingPath = std::vector<CodingKey>;

// "a.b[0].c"; empty for the root.
std::string codingPathString(const CodingPath& path);

struct DecodeError {
    enum class Kind { dataCorrupted, typeMismatch, keyNotFound, valueNotFound };
    Kind kind = Kind::dataCorrupted;
    CodingPath codingPath;
    std::string description;
    std::optional<std::string> underlyingError;

    static DecodeError corrupted(CodingPath path, std::string description) {
        return DecodeError{Kind::dataCorrupted, std::move(path), std::move(description), std::nullopt};
    }
    // Kind, path and description in one line, for logs and messages.
    std::string message() const;
    bool operator==(const DecodeError&) const = default;
};
const char* toString(DecodeError::Kind kind);

template <class T>
using DecodeResult = std::expected<T, DecodeError>;

struct EncodeError {
    CodingPath codingPath;
    std::string description;
    bool operator==(const EncodeError&) const = default;
};

template <class T>
using EncodeResult = std::expected<T, EncodeError>;

struct JSONWriteOptions {
    // "/" written as "\/", as peers that escape it write their texts.
    bool escapeSlashes = false;
};

// Tag type so fromJSON overloads are found by ADL per target type:
//   DecodeResult<Foo> fromJSON(const JSONIn&, JSONTag<Foo>);
template <class T>
struct JSONTag {};

class JSONIn;

}  // namespace vazadar
