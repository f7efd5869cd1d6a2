#pragma once
// The outgoing queue of one phone connection: control records first, then the latest state
// step, then at most one pending frame per tile position, served round-robin. A slow phone
// can make it hold no more than 32 controls, one state list and nine frames.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "VazadarPhonePad/Wire/PadFailure.hpp"
#include "VazadarPhonePad/Wire/PadRecord.hpp"

namespace vazadar {

// No lock: it belongs to one peer and is used on the service's network queue only.
class PadMailbox {
public:
    static constexpr size_t maxControls = 32;
    static constexpr int positions = 9;

    // Called, inside the operation that drops it, with every frame that leaves unsent.
    std::function<void(PadRecord)> onFrameDropped;

    // capacity when 32 controls are queued already; nothing is queued then.
    std::expected<void, PadFailure> enqueueControl(PadRecord record);
    // Keeps the frame as the one pending at `position`, reporting the one it replaces;
    // protocolViolation for a position outside 0…8.
    std::expected<void, PadFailure> enqueueFrame(PadRecord record, int position);
    // Queues a layout record. A new "epoch" drops every pending frame first; the same epoch
    // keeps them. protocolViolation when the record is not a layout with a numeric epoch
    // within 32 bits.
    std::expected<void, PadFailure> enqueueLayout(PadRecord record);
    // Reports and forgets every pending frame.
    void dropFrames();
    // Drops the frames and the state records and takes queued layouts out of the controls;
    // other controls keep their order.
    void purgeDisplay();
    // Supersedes the state records not yet written.
    void setStateRecords(std::vector<PadRecord> records);

    // The next record to write, or nothing when everything is written.
    std::optional<PadRecord> next();

    size_t frameCount() const { return frameCount_; }
    size_t controlCount() const { return controls_.size(); }
    const std::deque<PadRecord>& stateRecords() const { return stateRecords_; }
    // Where the next search for a pending frame starts.
    int nextKey() const { return nextKey_; }
    std::optional<uint32_t> layoutEpoch() const { return layoutEpoch_; }

private:
    void report(PadRecord frame);

    std::deque<PadRecord> controls_;
    std::deque<PadRecord> stateRecords_;
    std::array<std::optional<PadRecord>, positions> frames_;
    size_t frameCount_ = 0;
    int nextKey_ = 0;
    std::optional<uint32_t> layoutEpoch_;
};

}  // namespace vazadar
