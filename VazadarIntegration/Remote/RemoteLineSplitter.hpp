#pragma once
// Cuts a byte stream into lines at line feeds. A line longer than the limit is dropped once
// and its remaining bytes skipped up to the next line feed, however many reads that takes;
// a trailing carriage return is removed and empty lines are skipped.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vazadar {

class RemoteLineSplitter {
public:
    static constexpr size_t defaultLimit = 2 * 1024 * 1024;

    explicit RemoteLineSplitter(size_t limit = defaultLimit) : limit_(limit) {}

    // `onLine` answers whether to go on; `onDropped` is told of each over-long line. Stops
    // early when `onLine` answers false and then forgets the rest of `bytes`.
    void feed(std::string_view bytes, const std::function<bool(std::string_view)>& onLine,
              const std::function<void()>& onDropped);
    void reset();

private:
    size_t limit_;
    std::string buffer_;
    bool discarding_ = false;
};

}  // namespace vazadar
