#include "VazadarSessions/Sources/KimiCode/KimiServerDate.hpp"

#include <cstdint>

#include "VazadarSessions/Sources/KimiCode/KimiCodeResponse.hpp"

namespace vazadar {

std::optional<Date> kimiDate(const JSONValue* value) {
    if (!value) return std::nullopt;
    if (auto text = value->stringValue()) return parseInternetDateTime(*text);
    if (auto number = value->numberValue()) return kimiMillisecondsDate(*number);
    return std::nullopt;
}

}  // namespace vazadar
