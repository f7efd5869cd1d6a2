#include "VazadarSessions/Sources/Codex/CodexDesktopBusFrames.hpp"

#include <algorithm>

namespace vazadar {

void CodexDesktopBusFrames::append(std::string_view bytes) {
    // Drop what was consumed before the buffer grows again.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

CodexDesktopBusFrames::Next CodexDesktopBusFrames::next() {
    size_t available = buffer_.size() - start_;
    if (skippedBytes_ == 0) {
        if (available < 4) return NeedMore{};
        const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data() + start_);
        uint64_t length = uint64_t(b[0]) | uint64_t(b[1]) << 8 | uint64_t(b[2]) << 16 | uint64_t(b[3]) << 24;
        if (length == 0 || length > maxFrame) return Fatal{};
        if (length <= maxHeldFrame) {
            if (available < length + 4) return NeedMore{};
            std::string_view payload(buffer_.data() + start_ + 4, length);
            start_ += length + 4;
            return Frame{payload};
        }
        start_ += 4;
        skippedBytes_ = length;
        available -= 4;
    }
    if (available == 0) return NeedMore{};
    size_t n = static_cast<size_t>(std::min<uint64_t>(available, skippedBytes_));
    skippedRoute_.feed(std::string_view(buffer_).substr(start_, n));
    start_ += n;
    skippedBytes_ -= n;
    if (skippedBytes_ > 0) return NeedMore{};
    Unreadable ended{std::move(skippedRoute_)};
    skippedRoute_ = FrameRouteScanner();
    return ended;
}

void CodexDesktopBusFrames::reset() {
    buffer_.clear();
    start_ = 0;
    skippedBytes_ = 0;
    skippedRoute_ = FrameRouteScanner();
}

}  // namespace vazadar
