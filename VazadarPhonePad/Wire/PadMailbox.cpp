#include "VazadarPhonePad/Wire/PadMailbox.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "VazadarPhonePad/Wire/PadJSON.hpp"

namespace vazadar {

std::expected<void, PadFailure> PadMailbox::enqueueControl(PadRecord record) {
    if (controls_.size() >= maxControls) return std::unexpected(PadFailure::capacity);
    controls_.push_back(std::move(record));
    return {};
}

std::expected<void, PadFailure> PadMailbox::enqueueFrame(PadRecord record, int position) {
    if (position < 0 || position >= positions) return std::unexpected(PadFailure::protocolViolation);
    auto& slot = frames_[static_cast<size_t>(position)];
    std::optional<PadRecord> replaced = std::exchange(slot, std::move(record));
    if (replaced) report(std::move(*replaced));
    else ++frameCount_;
    return {};
}

std::expected<void, PadFailure> PadMailbox::enqueueLayout(PadRecord record) {
    if (record.type() != PadType::layout) return std::unexpected(PadFailure::protocolViolation);
    auto object = record.jsonObject();
    if (!object || !*object) return std::unexpected(PadFailure::protocolViolation);
    const auto epoch = PadJSON::unsignedInteger((*object)->member("epoch"));
    if (!epoch || *epoch > std::numeric_limits<uint32_t>::max()) return std::unexpected(PadFailure::protocolViolation);
    if (layoutEpoch_ != static_cast<uint32_t>(*epoch)) {
        dropFrames();
        layoutEpoch_ = static_cast<uint32_t>(*epoch);
    }
    return enqueueControl(std::move(record));
}

void PadMailbox::dropFrames() {
    for (auto& slot : frames_) {
        if (!slot) continue;
        PadRecord frame = std::move(*slot);
        slot.reset();
        --frameCount_;
        report(std::move(frame));
    }
}

void PadMailbox::purgeDisplay() {
    dropFrames();
    stateRecords_.clear();
    std::erase_if(controls_, [](const PadRecord& record) { return record.type() == PadType::layout; });
}

void PadMailbox::setStateRecords(std::vector<PadRecord> records) {
    stateRecords_.assign(std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
}

std::optional<PadRecord> PadMailbox::next() {
    for (auto* queue : {&controls_, &stateRecords_}) {
        if (queue->empty()) continue;
        PadRecord record = std::move(queue->front());
        queue->pop_front();
        return record;
    }
    if (frameCount_ == 0) return std::nullopt;
    for (int step = 0; step < positions; ++step) {
        const int position = (nextKey_ + step) % positions;
        auto& slot = frames_[static_cast<size_t>(position)];
        if (!slot) continue;
        nextKey_ = (position + 1) % positions;
        PadRecord frame = std::move(*slot);
        slot.reset();
        --frameCount_;
        return frame;
    }
    return std::nullopt;
}

void PadMailbox::report(PadRecord frame) {
    if (onFrameDropped) onFrameDropped(std::move(frame));
}

}  // namespace vazadar
