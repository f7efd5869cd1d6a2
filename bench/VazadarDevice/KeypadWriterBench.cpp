// Writer throughput and latency against the simulated keypad, through the real hidraw
// fd transport over a SOCK_SEQPACKET socketpair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "VazadarDevice/Transport/HIDRawTransport.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarDevice/Keypad/KeypadDevice.hpp"
#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarDevice/Transport/SimHIDSource.hpp"
#include "VazadarDevice/Transport/SimUSBReenumerator.hpp"
#include "VazadarDevice/Writer/SystemClock.hpp"

using namespace vazadar;

namespace {

std::vector<uint8_t> keyJPEG(uint32_t seed, bool noisy) {
    std::vector<uint8_t> px(118 * 118 * 4);
    std::mt19937 gen(seed);
    for (size_t i = 0; i < px.size(); i += 4) {
        uint8_t v = noisy ? static_cast<uint8_t>(gen()) : static_cast<uint8_t>(seed * 37);
        px[i] = v;
        px[i + 1] = static_cast<uint8_t>(v ^ 0x55);
        px[i + 2] = static_cast<uint8_t>(seed);
        px[i + 3] = 0xFF;
    }
    return *encodeJPEG(px.data(), 118, 118, 118 * 4, noisy ? 95 : 85);
}

struct Rig {
    std::shared_ptr<KeypadSim> sim = std::make_shared<KeypadSim>();
    std::shared_ptr<SimHIDSource> source = std::make_shared<SimHIDSource>(sim);
    std::shared_ptr<KeypadDevice> device;
    std::vector<std::vector<KeyImage>> frames;
    size_t reportsPerFrame = 0;

    std::mutex commitLock;
    std::vector<uint64_t> commitTimes;

    Rig(FrameWriter::Config config, bool noisy) {
        sim->onCommit = [this](const std::array<KeypadSim::Key, 9>&) {
            std::lock_guard guard(commitLock);
            commitTimes.push_back(SystemClock::monotonicNow());
        };
        KeypadDevice::Parts parts;
        parts.transport = std::make_shared<HIDRawTransport>(source, nullptr);
        parts.timing.connectionSettleInterval = 0;
        parts.timing.initialProbeInterval = 0;
        parts.writerConfig = config;
        parts.usbRecovery = std::make_shared<SimUSBReenumerator>(source);
        parts.systemLog = [](const std::string&) {};
        device = KeypadDevice::create(std::move(parts));
        device->start();
        device->seize();
        while (!device->state().isSeized()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (uint32_t f = 0; f < 2; ++f) {
            std::vector<KeyImage> frame;
            for (int64_t k = 0; k < 9; ++k)
                frame.push_back({k, keyJPEG(f * 16 + static_cast<uint32_t>(k) + 1, noisy), static_cast<int64_t>(f * 100 + k)});
            frames.push_back(std::move(frame));
        }
        for (const auto& image : frames[0]) reportsPerFrame += (image.jpeg.size() <= 4075 ? 1 : (image.jpeg.size() + 14) / 4090 + 1);
    }
    ~Rig() { device->stop(); }

    // Submits frame n and waits until the keypad committed it.
    void run(size_t n) {
        const auto& frame = frames[n % 2];
        device->submitImages(frame);
        const auto want = frame.back().contentHash;
        for (;;) {
            auto hashes = device->presentedHashes();
            if (hashes && (*hashes)[8] == want && (*hashes)[0] == frame.front().contentHash) return;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
};

void report(benchmark::State& state, Rig& rig, size_t frames) {
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["reports/s"] =
        benchmark::Counter(static_cast<double>(frames * rig.reportsPerFrame), benchmark::Counter::kIsRate);
    state.counters["reports/frame"] = static_cast<double>(rig.reportsPerFrame);
    std::vector<uint64_t> gaps;
    {
        std::lock_guard guard(rig.commitLock);
        for (size_t i = 1; i < rig.commitTimes.size(); ++i) gaps.push_back(rig.commitTimes[i] - rig.commitTimes[i - 1]);
    }
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        state.counters["commitGap_p50_ms"] = static_cast<double>(gaps[gaps.size() / 2]) / 1e6;
        state.counters["commitGap_p90_ms"] = static_cast<double>(gaps[gaps.size() * 9 / 10]) / 1e6;
    }
}

// Default writer configuration: 30 frames a second at most, 270 reports a second.
void BM_NineKeyFrames_Default(benchmark::State& state) {
    Rig rig(FrameWriter::Config{}, false);
    size_t n = 0;
    for (auto _ : state) rig.run(n++);
    report(state, rig, n);
}
BENCHMARK(BM_NineKeyFrames_Default)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Multi-report images with the rate window opened: what the report path itself sustains.
void BM_NineKeyFrames_LargeImagesUnthrottled(benchmark::State& state) {
    FrameWriter::Config config;
    config.maximumJPEGBytes = 61335;
    config.maxReportsPerKeyPerSecond = 1'000'000;
    config.maxReportsPerSecond = 1'000'000;
    config.minCommitInterval = std::chrono::milliseconds(1);
    Rig rig(config, true);
    size_t n = 0;
    for (auto _ : state) rig.run(n++);
    report(state, rig, n);
}
BENCHMARK(BM_NineKeyFrames_LargeImagesUnthrottled)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// From submit to the acknowledgement of the frame's last image, with the frame loop's
// cadence (one frame each 100 ms, so pacing never delays the send).
void BM_SubmitToLastAck_NineKeys(benchmark::State& state) {
    Rig rig(FrameWriter::Config{}, false);
    size_t n = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto start = std::chrono::steady_clock::now();
        rig.run(n++);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    auto latency = rig.device->stats().lastAckLatency;
    if (latency) state.counters["lastImageAck_ms"] = *latency * 1000;
}
BENCHMARK(BM_SubmitToLastAck_NineKeys)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace
