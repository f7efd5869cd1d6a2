#pragma once
// Option lists of the duration pickers and their short labels.
#include <cstdint>
#include <string>
#include <vector>

namespace vazadar {

// 30, 60, 120, 240, 480, 1440 minutes, plus the current value when it is not one of them.
std::vector<int64_t> recencyMinuteOptions(int64_t including);
// 30, 60, 120, 300, 600 seconds, plus the current value clamped to 30...600.
std::vector<int64_t> holdCeilingOptions(int64_t including);
// 0, 60, 120, 300, 600 seconds, plus the current value clamped to 0...600.
std::vector<int64_t> endOfTurnWaitOptions(int64_t including);

// "45 s", "90 s", "1 min", "10 min".
std::string shortDurationText(int64_t seconds);

}  // namespace vazadar
