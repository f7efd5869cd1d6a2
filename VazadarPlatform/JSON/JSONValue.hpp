#pragma once
// A dynamic JSON value: null, flag, number (a double), text, array or object.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

class JSONValue {
public:
    // Cases in declared order; the position is what hashing feeds first.
    enum class Kind { null, boolean, number, string, array, object };

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using Array = std::vector<JSONValue>;
    using Object = std::unordered_map<std::string, JSONValue, KeyHash, std::equal_to<>>;

    // The deepest nesting of arrays and objects that decode() accepts.
    static constexpr int maximumNestingDepth = 64;

    JSONValue() = default;  // null
    JSONValue(std::nullptr_t) {}
    JSONValue(bool value) : storage_(value) {}
    JSONValue(double value) : storage_(value) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    JSONValue(I value) : storage_(static_cast<double>(value)) {}
    JSONValue(std::string value) : storage_(std::move(value)) {}
    JSONValue(std::string_view value) : storage_(std::string(value)) {}
    JSONValue(const char* value) : storage_(std::string(value)) {}
    JSONValue(Array elements) : storage_(std::make_shared<Array>(std::move(elements))) {}
    JSONValue(Object members) : storage_(std::make_shared<Object>(std::move(members))) {}

    JSONValue(const JSONValue&) = default;
    JSONValue& operator=(const JSONValue&) = default;
    // A moved-from value is null.
    JSONValue(JSONValue&& other) noexcept : storage_(std::exchange(other.storage_, Storage{})) {}
    JSONValue& operator=(JSONValue&& other) noexcept;
    // Releases deep trees with an explicit stack instead of recursion.
    ~JSONValue();

    // Whole-document decode: the nesting pre-scan runs on the bytes before any parsing.
    static DecodeResult<JSONValue> decode(std::string_view bytes);
    // The value of a tree the parser already built (no pre-scan), without recursion.
    static DecodeResult<JSONValue> fromJSON(const JSON& tree, CodingPath path = {});
    // Compact JSON with sorted keys at every level and "/" unescaped unless the options ask
    // otherwise; fails on a non-finite number.
    EncodeResult<std::string> sortedJSONData(JSONWriteOptions options = {}) const;

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // Lookups: absent (nullptr / nullopt) instead of failing.
    const JSONValue* member(std::string_view key) const;
    const JSONValue* element(int64_t index) const;
    std::optional<std::string_view> stringValue() const;
    std::optional<bool> boolValue() const;
    std::optional<double> numberValue() const;
    // The number truncated toward zero when finite and within [-2^63, 2^63).
    std::optional<int64_t> intValue() const;
    const Array* arrayValue() const;
    const Object* objectValue() const;

    // Numbers compare as doubles (-0 == 0, NaN equals nothing); objects ignore member order.
    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    // Containers are shared between copies and never changed after construction.
    using Storage = std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>>;
    Storage storage_;

    void hashContents(Hasher& h) const;
    // Found only by argument-dependent lookup, so the implicit constructors above never turn
    // other values into JSONValues for hashing.
    friend void hashInto(Hasher& h, const JSONValue& v) { v.hashContents(h); }
    // The parser's tree of the value, built without recursion (found by argument-dependent lookup).
    friend JSON toJSON(const JSONValue& value);
};

// Reads any JSON value from the parser's tree without recursion; a value of no JSON type is data corrupted ("Unsupported JSON value").
DecodeResult<JSONValue> fromJSON(const JSONIn& in, JSONTag<JSONValue>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::JSONValue);
