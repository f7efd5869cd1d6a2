#pragma once
// What a keypad snapshot records, filled by its caller from the frame loop's capture.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarPlatform/Base/CivilTime.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct KeypadSnapshotInput {
    Date date;
    TimeZone timeZone;  // of the folder name and the document's time
    std::string appVersion;
    std::string build;
    std::string takeover;  // "disconnected", "released", "seizing", "seized" or "error"
    bool driving = false;  // the frame loop drove the keypad and it was seized
    std::vector<std::optional<std::vector<uint8_t>>> jpegs;  // last JPEG per key index 0...8
    std::optional<PadLayout> layout;
    int64_t page = 0;
    int64_t pageCount = 0;
};

}  // namespace vazadar
