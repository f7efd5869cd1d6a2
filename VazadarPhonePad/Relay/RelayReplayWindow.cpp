#include "VazadarPhonePad/Relay/RelayReplayWindow.hpp"

#include "VazadarPhonePad/Relay/RelayConstants.hpp"

namespace vazadar {

std::expected<RelayReplayAcceptance, RelayCoreError> RelayReplayWindow::check(uint64_t counter) const {
    if (counter == 0) return std::unexpected(RelayCoreError::invalidCounter(0));
    if (counter <= lastCounter) return std::unexpected(RelayCoreError::replayedCounter(counter, lastCounter));
    const uint64_t step = counter - lastCounter;
    return RelayReplayAcceptance{counter, lastCounter, step - 1, step > RelayConstants::largeGapThreshold};
}

std::expected<RelayReplayAcceptance, RelayCoreError> RelayReplayWindow::accept(uint64_t counter) {
    auto acceptance = check(counter);
    if (acceptance) lastCounter = counter;
    return acceptance;
}

}  // namespace vazadar
