#pragma once
// Facts about another process by its id: start time, parent, arguments and one
// environment variable. Synchronous, read-only; nothing on any failure.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct ProcessArguments {
    std::vector<std::string> arguments;
    size_t endOffset = 0;  // just past the last argument's zero byte
    bool operator==(const ProcessArguments&) const = default;
};

struct ProcessEnvironmentLookup {
    std::vector<std::string> arguments;
    std::optional<std::string> value;  // absent when missing or set more than once
    bool operator==(const ProcessEnvironmentLookup&) const = default;
};

std::optional<Date> processStartDate(int32_t pid);
std::optional<int32_t> parentProcessID(int32_t pid);
// The raw argument area: count, executable path, arguments, environment.
std::optional<std::string> processArgumentsData(int32_t pid);
std::optional<ProcessArguments> processArguments(std::string_view area);
std::optional<ProcessEnvironmentLookup> processEnvironmentValue(std::string_view name, std::string_view area);

}  // namespace vazadar
