#pragma once
// Baseline JPEG encoding of one 118 x 118 key raster into a single device packet, with a
// quality ladder that starts where the last image fitted and per-quality Huffman tables learnt
// from earlier images.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

inline constexpr int64_t keyJPEGSide = KeypadGeometry::keySize;
inline constexpr int64_t keyJPEGStride = keyJPEGSide * 4;  // bytes per row of the raster
// Largest image one device packet carries.
inline constexpr size_t keyPacketBudget = static_cast<size_t>(KeypadGeometry::maxJPEGBytes);

struct KeyJPEGResult {
    std::optional<std::vector<uint8_t>> jpeg;  // nothing on failure
    int32_t quality = 0;
};

// What a key worker needs of its encoder. Pixels are Cairo RGB24 memory: B, G, R, X.
class KeyJPEGEncoding {
public:
    virtual ~KeyJPEGEncoding() = default;
    virtual bool cachedTablesEnabled() const = 0;
    virtual void setCachedTablesEnabled(bool enabled) = 0;
    virtual uint64_t cpuNanoseconds() const = 0;
    virtual uint64_t tableHits() const = 0;
    virtual uint64_t histogramPasses() const = 0;
    virtual std::string lastError() const = 0;
    // The quality ladder down to minimumQuality, starting near the quality that fitted last
    // time; the result may still exceed the budget.
    virtual KeyJPEGResult encode(const uint8_t* pixels, int32_t minimumQuality) = 0;
    // One encode at exactly `quality`.
    virtual std::optional<std::vector<uint8_t>> encodeAt(const uint8_t* pixels, int32_t quality) = 0;
    // Forgets the learnt tables and where the ladder starts.
    virtual void resetTableCache() = 0;
};

struct JPEGTableCache;

class KeyJPEGEncoder final : public KeyJPEGEncoding {
public:
    // `noTableCache` true: every attempt runs the two-pass optimal coding. Otherwise the
    // optimal coding runs only when no tables are learnt yet or an image is just over budget.
    explicit KeyJPEGEncoder(bool noTableCache = false);
    ~KeyJPEGEncoder() override;
    KeyJPEGEncoder(const KeyJPEGEncoder&) = delete;
    KeyJPEGEncoder& operator=(const KeyJPEGEncoder&) = delete;

    bool cachedTablesEnabled() const override { return cachedTablesEnabled_; }
    void setCachedTablesEnabled(bool enabled) override { cachedTablesEnabled_ = enabled; }
    uint64_t cpuNanoseconds() const override { return cpuNanoseconds_; }
    uint64_t tableHits() const override;
    uint64_t histogramPasses() const override;
    std::string lastError() const override { return lastError_; }
    KeyJPEGResult encode(const uint8_t* pixels, int32_t minimumQuality) override;
    std::optional<std::vector<uint8_t>> encodeAt(const uint8_t* pixels, int32_t quality) override;
    void resetTableCache() override;

    // Number of single encodes run since creation (for tests of the ladder).
    uint64_t attempts() const { return attempts_; }
    // The qualities of the last ladder encode, in the order tried.
    const std::vector<int32_t>& lastLadder() const { return lastLadder_; }
    // Every step of the ladder down to minimumQuality.
    static std::vector<int32_t> ladder(int32_t minimumQuality);

    // Worst-case output size of a 118 x 118 4:4:4 image (the plain encoder's buffer).
    static constexpr size_t capacity = 88448;

private:
    // One attempt at q: fills buffer_, returns the size or nothing on an encoder error.
    std::optional<size_t> attempt(const uint8_t* pixels, int32_t q);
    uint64_t threadCPU();

    JPEGTableCache* plain_ = nullptr;   // compressor used without tables
    JPEGTableCache* cached_ = nullptr;  // the table cache; null when disabled
    bool cachedTablesEnabled_ = true;
    std::vector<uint8_t> buffer_;
    bool sampleCPU_ = false;
    bool loggedClock_ = false;
    uint64_t cpuNanoseconds_ = 0;
    std::string lastError_;
    uint64_t attempts_ = 0;
    std::vector<int32_t> lastLadder_;
    std::optional<int32_t> startQuality_;
    bool probeHigher_ = false;
};

// True exactly when VAZADAR_PERF_GATE is "1".
bool performanceGateFromEnvironment();

// The worker's handle on an optional encoder.
class FrameEncoder {
public:
    explicit FrameEncoder(std::shared_ptr<KeyJPEGEncoding> adapter) : adapter_(std::move(adapter)) {}
    KeyJPEGEncoding* adapter() const { return adapter_.get(); }
    std::string lastError() const {
        return adapter_ ? adapter_->lastError() : std::string("JPEG requires a platform encoder");
    }

private:
    std::shared_ptr<KeyJPEGEncoding> adapter_;
};

namespace jpegdetail {
// Gives every valid symbol of a Huffman table a code (counts[1..16], symbols); false when
// no leaf can be split. Exposed for tests.
bool completeHuffmanTable(uint8_t counts[17], uint8_t symbols[256], bool isDC);
}  // namespace jpegdetail

}  // namespace vazadar
