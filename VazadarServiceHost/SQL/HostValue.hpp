#pragma once
// A value crossing between the services' SQLite databases and the core script: a parameter
// or a column. Rows keep their columns in result order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vazadar {

struct HostValue {
    std::variant<std::string, int64_t, double, std::nullptr_t> value = nullptr;

    static HostValue text(std::string text) { return {std::move(text)}; }
    static HostValue integer(int64_t number) { return {number}; }
    static HostValue real(double number) { return {number}; }
    static HostValue null() { return {nullptr}; }

    bool operator==(const HostValue&) const = default;
};

// One row: column name to value, in column order. A name appears once; when two columns
// share a name, the later column's value is kept.
using HostRow = std::vector<std::pair<std::string, HostValue>>;

}  // namespace vazadar
