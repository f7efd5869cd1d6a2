#pragma once
// Cuts the desktop bus's byte stream into frames: a little-endian u32 length, then that many
// bytes. Frames up to 32 MiB are held and handed out whole; larger ones, up to 2^28 bytes, are
// streamed through a route scanner and never held; a length of 0 or above 2^28 is fatal.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "VazadarSessions/Sources/Codex/FrameRouteScanner.hpp"

namespace vazadar {

class CodexDesktopBusFrames {
public:
    static constexpr uint64_t maxHeldFrame = 33554432;
    static constexpr uint64_t maxFrame = 268435456;

    struct NeedMore {};
    struct Fatal {};
    // The payload of a held frame; valid until the next call.
    struct Frame {
        std::string_view payload;
    };
    // A skipped frame ended; its route.
    struct Unreadable {
        FrameRouteScanner route;
    };
    using Next = std::variant<NeedMore, Frame, Unreadable, Fatal>;

    void append(std::string_view bytes);
    Next next();
    void reset();

private:
    std::string buffer_;
    size_t start_ = 0;
    uint64_t skippedBytes_ = 0;
    FrameRouteScanner skippedRoute_;
};

}  // namespace vazadar
