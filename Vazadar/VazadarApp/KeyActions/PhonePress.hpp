#pragma once
// A phone's key number as a keypad event, and the line logged when a phone press is dropped.
#include <cstdint>
#include <set>
#include <string>

#include "VazadarContracts/Device/KeypadInputEvent.hpp"

namespace vazadar {

struct PhonePress {
    // Keys 0...8 are keys, 9 the left page button, every higher number the right one.
    static KeypadInputEvent event(int64_t key, bool isDown);
    static std::string mismatchLine(int64_t key);
    static std::string refusedLine(int64_t key, bool phonePadEnabled, const std::set<std::string>& awayReasons,
                                   const std::set<std::string>& hardwareContacts);
    // ["a", "b"]: the sorted texts, each quoted.
    static std::string listText(const std::set<std::string>& texts);
};

}  // namespace vazadar
