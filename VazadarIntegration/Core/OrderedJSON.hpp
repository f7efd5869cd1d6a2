#pragma once
// A JSON value whose object members keep their insertion order, with one exact pretty writer
// for every JSON file the integrations generate.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vazadar {

class OrderedJSON {
public:
    using Array = std::vector<OrderedJSON>;
    using Object = std::vector<std::pair<std::string, OrderedJSON>>;

    OrderedJSON(std::string text) : value_(std::move(text)) {}
    OrderedJSON(const char* text) : value_(std::string(text)) {}
    OrderedJSON(int64_t number) : value_(number) {}
    OrderedJSON(int number) : value_(int64_t{number}) {}
    OrderedJSON(bool flag) : value_(flag) {}
    OrderedJSON(Array elements) : value_(std::move(elements)) {}
    OrderedJSON(Object members) : value_(std::move(members)) {}

    static OrderedJSON array(Array elements) { return OrderedJSON(std::move(elements)); }
    static OrderedJSON object(Object members) { return OrderedJSON(std::move(members)); }

    // Appends the text at nesting level `depth`, without a final line feed.
    void write(std::string& out, int depth = 0) const;
    std::string text() const;
    // The JSON string literal of `text`, quotes included.
    static std::string quote(std::string_view text);

    bool operator==(const OrderedJSON&) const = default;

private:
    std::variant<std::string, int64_t, bool, Array, Object> value_;
};

}  // namespace vazadar
