#pragma once
// The one-minute script of eight sessions behind the hero demo: which state each session is in
// at any moment, and the order in which the grid shows them. Pure: no clock, no state.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

class HeroMotionTimeline {
public:
    HeroMotionTimeline() = delete;

    // Texts that the two streaming sessions show.
    struct Streams {
        std::string billing{};  // "billing-worker"
        std::string search{};   // "search-indexer"

        bool operator==(const Streams&) const = default;
    };

    // One session at one moment.
    struct Session {
        int64_t index = 0;  // row 0...7, fixed for the session
        std::string agent{};
        std::string provider{};
        std::string title{};
        std::string status{};  // a session activity's raw value
        int64_t sinceMs = 0;  // when the status began, on the timeline's clock
        std::optional<std::string> toolLabel{};
        std::optional<std::string> detail{};
        std::optional<std::string> message{};

        bool operator==(const Session&) const = default;
    };

    struct Frame {
        std::vector<Session> sessions{};  // eight, in index order
        std::vector<int64_t> order{};     // the indexes in display order

        bool operator==(const Frame&) const = default;
    };

    static constexpr int64_t cycleMs = 60000;
    static constexpr std::array<int64_t, 19> phaseStartsMs{0,     3000,  6000,  9000,  12000, 18000, 21000,
                                                           24000, 27000, 30000, 33000, 36000, 39000, 42000,
                                                           45000, 48000, 51000, 54000, 57000};
    // Times beyond this many seconds either side are read as the bound, NaN as 0, so the
    // cycle start and every sinceMs stay within 64 bits.
    static constexpr double maxSeconds = 9.2e15;

    // The frame at t seconds (any sign); the time is folded into the loop here.
    static Frame frame(double t, const Streams& streams);
    static Frame frameAtMs(int64_t ms, const Streams& streams);
    // Positions 0...n-1 of the given sessions in display order at t: waiting, working,
    // finished under 15 s ago, the rest, offline; within a tier the newest status first,
    // then agent, then index.
    static std::vector<int64_t> order(const std::vector<Session>& sessions, double t);
};

}  // namespace vazadar
