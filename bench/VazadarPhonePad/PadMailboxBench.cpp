// One frame-loop step through a phone's mailbox at nine keys: queue nine frames, a state
// step and a control, then write everything with next().
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "VazadarPhonePad/Wire/PadMailbox.hpp"

using namespace vazadar;

namespace {

void BM_PadMailboxStep(benchmark::State& state) {
    std::vector<PadRecord> frames;
    for (int key = 0; key < 9; ++key) frames.emplace_back(PadType::frame, std::string(1, static_cast<char>(key)) + std::string(63, 'j'));
    const PadRecord stateRecord = PadRecord::fromObject(PadType::state, {{"seq", 1}}).value();
    const PadRecord control = PadRecord::fromObject(PadType::heartbeat, {{"t", 1}}).value();
    PadMailbox mailbox;
    size_t dropped = 0;
    mailbox.onFrameDropped = [&](PadRecord) { ++dropped; };
    size_t written = 0;
    for (auto _ : state) {
        for (int key = 0; key < 9; ++key) (void)mailbox.enqueueFrame(frames[static_cast<size_t>(key)], key);
        mailbox.setStateRecords({stateRecord});
        (void)mailbox.enqueueControl(control);
        while (auto record = mailbox.next()) written += record->payload().size();
    }
    benchmark::DoNotOptimize(written);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 11);
}
BENCHMARK(BM_PadMailboxStep);

// Frames arriving faster than the phone reads: each key replaced before it is written.
void BM_PadMailboxReplace(benchmark::State& state) {
    const PadRecord frame(PadType::frame, std::string(64, 'j'));
    PadMailbox mailbox;
    size_t dropped = 0;
    mailbox.onFrameDropped = [&](PadRecord) { ++dropped; };
    int key = 0;
    for (auto _ : state) {
        (void)mailbox.enqueueFrame(frame, key);
        key = (key + 1) % 9;
    }
    benchmark::DoNotOptimize(dropped);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PadMailboxReplace);

}  // namespace
