#pragma once
// Readable records in test failures: the type number and the payload, binary bytes escaped.
#include <cstdio>
#include <ostream>

#include "VazadarPhonePad/Wire/PadRecord.hpp"

namespace vazadar {

inline void PrintTo(const PadRecord& record, std::ostream* out) {
    *out << "PadRecord(" << int{rawValue(record.type())} << ", \"";
    for (unsigned char c : record.payload()) {
        if (c >= 0x20 && c < 0x7f) {
            *out << c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            *out << escaped;
        }
    }
    *out << "\")";
}

}  // namespace vazadar
