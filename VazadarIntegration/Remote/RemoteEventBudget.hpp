#pragma once
// The decoding budget of one stream: at most 128 lines and 4 MiB of line bytes in a window
// of one second, which begins with the first line after the previous window expired.
#include <cstddef>
#include <optional>

namespace vazadar {

struct RemoteEventBudget {
    static constexpr size_t maxLines = 128;
    static constexpr size_t maxBytes = 4 * 1024 * 1024;

    std::optional<double> window{};
    size_t lines = 0;
    size_t bytes = 0;

    // Whether a line of `size` bytes read at clock reading `now` (seconds) may be decoded.
    bool admit(size_t size, double now) {
        if (!window || now - *window >= 1) {
            window = now;
            lines = 0;
            bytes = 0;
        } else if (lines >= maxLines) {
            return false;
        }
        if (size > maxBytes - bytes) return false;
        ++lines;
        bytes += size;
        return true;
    }
};

}  // namespace vazadar
