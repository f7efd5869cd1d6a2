#include "VazadarContracts/Pad/PickerOptions.hpp"

#include <algorithm>

namespace vazadar {

namespace {
std::vector<int64_t> withCurrent(std::vector<int64_t> options, int64_t current) {
    if (std::find(options.begin(), options.end(), current) != options.end()) return options;
    options.push_back(current);
    std::sort(options.begin(), options.end());
    return options;
}
}  // namespace

std::vector<int64_t> recencyMinuteOptions(int64_t including) { return withCurrent({30, 60, 120, 240, 480, 1440}, including); }

std::vector<int64_t> holdCeilingOptions(int64_t including) {
    return withCurrent({30, 60, 120, 300, 600}, std::clamp<int64_t>(including, 30, 600));
}

std::vector<int64_t> endOfTurnWaitOptions(int64_t including) {
    return withCurrent({0, 60, 120, 300, 600}, std::clamp<int64_t>(including, 0, 600));
}

std::string shortDurationText(int64_t seconds) {
    if (seconds < 60 || seconds % 60 != 0) return std::to_string(seconds) + " s";
    if (seconds == 60) return "1 min";
    return std::to_string(seconds / 60) + " min";
}

}  // namespace vazadar
