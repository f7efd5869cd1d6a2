#include "VazadarRender/Keys/KeyJPEGEncoder.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarPlatform/Image/JPEGCompressor.hpp"
#include "VazadarRender/RenderEnvironment.hpp"

namespace vazadar {

namespace {
constexpr size_t maxJPEGBytes = KeypadGeometry::maxJPEGBytes;
constexpr size_t outputAreaSize = 131072;
// An image this much over the budget with learnt tables is not worth an optimal pass.
constexpr size_t nearLimitPercent = 8;
// An image that fits within this share of the budget tries one quality step higher next
// time, unless the key's own optimal sizes at both steps tell better.
constexpr size_t roomPercent = 88;
}  // namespace

// A 4:4:4 compressor for key rasters with a fixed output area and, per quality, the four
// Huffman tables of an earlier optimal encode.
struct JPEGTableCache {
    struct Slot {
        bool valid = false;
        JPEGHuffmanTables tables;
        // Size of the last optimal encode at this quality (0: none yet).
        size_t optimalSize = 0;
    };

    JPEGCompressor compressor{{.width = static_cast<int>(KeypadGeometry::keySize),
                               .height = static_cast<int>(KeypadGeometry::keySize),
                               .fullChroma = true,
                               .outputCapacity = outputAreaSize}};
    uint64_t hits = 0;
    uint64_t passes = 0;
    Slot slots[101];
};

namespace {

JPEGTableCache* createCache() {
    auto* cache = new JPEGTableCache();
    if (!cache->compressor.valid()) {
        delete cache;
        return nullptr;
    }
    return cache;
}

void destroyCache(JPEGTableCache* cache) { delete cache; }

std::optional<std::span<const uint8_t>> encodeOnce(JPEGTableCache* cache, const uint8_t* pixels, int q, bool optimize,
                                                   const JPEGHuffmanTables* tables) {
    return cache->compressor.encode(pixels, keyJPEGStride, q, optimize, tables);
}

struct CacheAnswer {
    bool ok = false;
    std::span<const uint8_t> bytes;
};

bool completeTable(JPEGHuffmanTable& table, bool isDC) {
    return jpegdetail::completeHuffmanTable(table.counts, table.symbols, isDC);
}

// Learnt tables of the slot nearest to q (any quality codes with them: they are completed).
const JPEGHuffmanTables* nearestTables(JPEGTableCache* cache, int q) {
    for (int d = 0; d <= 100; ++d) {
        if (q - d >= 1 && cache->slots[q - d].valid) return &cache->slots[q - d].tables;
        if (q + d <= 100 && cache->slots[q + d].valid) return &cache->slots[q + d].tables;
    }
    return nullptr;
}

// Encode at q with learnt tables; the two-pass optimal coding runs only when no tables are
// known yet or the image comes out just over `limit` (learnt tables, which code every
// symbol, cost a few percent over optimal ones). When the last optimal image at q was
// within that margin of the limit, the optimal coding runs at once. Tables of an optimal
// encode are kept whenever that image fits.
CacheAnswer cacheEncode(JPEGTableCache* cache, const uint8_t* pixels, int q, size_t limit) {
    if (!cache || !pixels || q < 1 || q > 100) return {};
    JPEGTableCache::Slot& slot = cache->slots[q];
    const size_t near = limit + limit * nearLimitPercent / 100;
    const size_t lastOptimal = slot.optimalSize;
    const bool optimalOnly = lastOptimal > 0 && lastOptimal <= near &&
                             lastOptimal + lastOptimal * nearLimitPercent / 100 > limit;
    const JPEGHuffmanTables* tables = optimalOnly ? nullptr : nearestTables(cache, q);
    if (tables) {
        auto encoded = encodeOnce(cache, pixels, q, false, tables);
        if (!encoded) return {};
        if (encoded->size() <= limit) {
            cache->hits += 1;
            if (!slot.valid) slot = JPEGTableCache::Slot{true, *tables, lastOptimal};
            return {true, *encoded};
        }
        if (encoded->size() > near) return {true, *encoded};
    }
    cache->passes += 1;
    auto encoded = encodeOnce(cache, pixels, q, true, nullptr);
    if (!encoded) return {};
    slot.optimalSize = encoded->size();
    // Tables this quality codes with only at its optimum are not learnt again.
    if (encoded->size() <= limit && !(optimalOnly && slot.valid)) {
        if (auto learnt = cache->compressor.lastTables()) {
            if (completeTable(learnt->dc0, true) && completeTable(learnt->dc1, true) &&
                completeTable(learnt->ac0, false) && completeTable(learnt->ac1, false)) {
                slot.valid = true;
                slot.tables = *learnt;
            }
        }
    }
    return {true, *encoded};
}

}  // namespace

namespace jpegdetail {

bool completeHuffmanTable(uint8_t counts[17], uint8_t symbols[256], bool isDC) {
    int length[256];
    int position[256];
    for (int k = 0; k < 256; ++k) length[k] = 0, position[k] = -1;
    int total = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < counts[len]; ++i) {
            if (total >= 256) return false;
            int sym = symbols[total];
            length[sym] = len;
            position[sym] = total;
            ++total;
        }
    }
    int nextPosition = total;
    auto valid = [isDC](int k) {
        if (isDC) return k <= 11;
        if (k == 0x00 || k == 0xF0) return true;
        int low = k & 0x0F;
        return low >= 1 && low <= 10;
    };
    // The leaf to split: the longest code under 16 bits, the latest placed among equals.
    auto longest = [&] {
        int best = -1;
        for (int s = 0; s < 256; ++s) {
            if (length[s] < 1 || length[s] > 15) continue;
            if (best < 0 || length[s] > length[best] || (length[s] == length[best] && position[s] > position[best]))
                best = s;
        }
        return best;
    };
    int best = -1;
    bool scanned = false;
    for (int k = 0; k < 256; ++k) {
        if (!valid(k) || length[k] != 0) continue;
        if (!scanned) best = longest(), scanned = true;
        if (best < 0) return false;
        length[best] += 1;
        length[k] = length[best];
        position[k] = nextPosition++;
        // The new leaf is now the latest of the longest codes, unless it reached 16 bits.
        best = length[k] <= 15 ? k : longest();
    }
    // Rebuild: by length, then by position (positions are distinct, below 512).
    int order[256];
    int placed = 0;
    int byPosition[512];
    for (int& k : byPosition) k = -1;
    for (int k = 0; k < 256; ++k)
        if (length[k] > 0 && position[k] >= 0 && position[k] < 512) byPosition[position[k]] = k;
    for (int k : byPosition)
        if (k >= 0) order[placed++] = k;
    std::memset(counts, 0, 17);
    int written = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < placed; ++i) {
            int sym = order[i];
            if (length[sym] != len) continue;
            symbols[written++] = (uint8_t)sym;
            counts[len] += 1;
        }
    }
    return written == placed;
}

}  // namespace jpegdetail

bool performanceGateFromEnvironment() {
    const char* value = std::getenv("VAZADAR_PERF_GATE");
    return value && std::strcmp(value, "1") == 0;
}

KeyJPEGEncoder::KeyJPEGEncoder(bool noTableCache) {
    plain_ = createCache();
    if (!noTableCache) cached_ = createCache();
    buffer_.resize(capacity);
    sampleCPU_ = performanceGateFromEnvironment();
}

KeyJPEGEncoder::~KeyJPEGEncoder() {
    destroyCache(cached_);
    destroyCache(plain_);
}

uint64_t KeyJPEGEncoder::tableHits() const { return cached_ ? cached_->hits : 0; }
uint64_t KeyJPEGEncoder::histogramPasses() const { return cached_ ? cached_->passes : 0; }

void KeyJPEGEncoder::resetTableCache() {
    startQuality_.reset();
    probeHigher_ = false;
    if (!cached_) return;
    for (auto& slot : cached_->slots) slot.valid = false;
}

uint64_t KeyJPEGEncoder::threadCPU() {
    if (!sampleCPU_) return 0;
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) {
        if (!loggedClock_) {
            loggedClock_ = true;
            renderLog(RenderLogLevel::error, "thread CPU clock unavailable; encode time recorded as 0");
        }
        return 0;
    }
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

std::optional<size_t> KeyJPEGEncoder::attempt(const uint8_t* pixels, int32_t q) {
    attempts_ += 1;
    if (cachedTablesEnabled_ && cached_) {
        CacheAnswer answer = cacheEncode(cached_, pixels, q, maxJPEGBytes);
        if (answer.ok) {
            if (answer.bytes.size() > capacity) {
                lastError_ = "JPEG output larger than the encoder buffer";
                return std::nullopt;
            }
            std::memcpy(buffer_.data(), answer.bytes.data(), answer.bytes.size());
            return answer.bytes.size();
        }
    }
    auto encoded = encodeOnce(plain_, pixels, q, true, nullptr);
    if (!encoded) {
        lastError_ = plain_->compressor.lastError();
        return std::nullopt;
    }
    if (encoded->size() > capacity) {
        lastError_ = "JPEG output larger than the encoder buffer";
        return std::nullopt;
    }
    std::memcpy(buffer_.data(), encoded->data(), encoded->size());
    return encoded->size();
}

std::vector<int32_t> KeyJPEGEncoder::ladder(int32_t m) {
    std::vector<int32_t> steps;
    for (int32_t q : {86, 82, 78, 74, 70})
        if (q >= m) steps.push_back(q);
    if (m <= 66) {
        for (int32_t q = 66; q >= m; q -= 4) steps.push_back(q);
    }
    if (!steps.empty() && m >= 21 && m < steps.back()) steps.push_back(m);
    return steps;
}

KeyJPEGResult KeyJPEGEncoder::encode(const uint8_t* pixels, int32_t m) {
    uint64_t start = threadCPU();
    auto account = [&] {
        if (sampleCPU_) {
            uint64_t now = threadCPU();
            if (now >= start) cpuNanoseconds_ += now - start;
        }
    };
    lastLadder_.clear();
    if (!plain_) {
        lastError_ = "JPEG compressor unavailable";
        account();
        return {std::nullopt, 0};
    }
    if (!pixels) {
        lastError_ = "no pixels";
        account();
        return {std::nullopt, 0};
    }
    const std::vector<int32_t> steps = ladder(m);
    // The ladder starts at the step that fitted last time, or one above it when that image
    // left room.
    size_t first = 0;
    if (startQuality_) {
        while (first + 1 < steps.size() && steps[first] > *startQuality_) ++first;
        if (first > 0 && probeHigher_) --first;
    }
    std::optional<size_t> size;
    int32_t lastQ = 0;
    bool fitted = false;
    for (size_t i = first; i < steps.size(); ++i) {
        lastLadder_.push_back(steps[i]);
        lastQ = steps[i];
        size = attempt(pixels, steps[i]);
        if (!size) {
            account();
            return {std::nullopt, 0};
        }
        if (*size <= maxJPEGBytes) {
            fitted = true;
            break;
        }
    }
    if (fitted) {
        startQuality_ = lastQ;
        probeHigher_ = *size * 100 <= maxJPEGBytes * roomPercent;
        const size_t at = cached_ ? cached_->slots[lastQ].optimalSize : 0;
        const auto above = std::find(steps.begin(), steps.end(), lastQ);
        if (at > 0 && above != steps.begin() && above != steps.end()) {
            // The optimal size one step up, scaled from this image's optimal size here.
            const size_t up = cached_->slots[*(above - 1)].optimalSize;
            if (up > 0) probeHigher_ = probeHigher_ || std::min(*size, at) * up <= maxJPEGBytes * at;
        }
    } else {
        startQuality_.reset();
        probeHigher_ = false;
    }
    KeyJPEGResult result;
    if (!size) {
        result.jpeg = std::vector<uint8_t>();  // m above 86: nothing tried
        result.quality = 0;
    } else {
        result.jpeg = std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + (long)*size);
        result.quality = lastQ;
    }
    account();
    return result;
}

std::optional<std::vector<uint8_t>> KeyJPEGEncoder::encodeAt(const uint8_t* pixels, int32_t quality) {
    uint64_t start = threadCPU();
    std::optional<std::vector<uint8_t>> out;
    if (pixels && quality >= 1 && quality <= 100) {
        attempts_ += 1;
        if (cachedTablesEnabled_ && cached_) {
            CacheAnswer answer = cacheEncode(cached_, pixels, quality, maxJPEGBytes);
            if (answer.ok) out = std::vector<uint8_t>(answer.bytes.begin(), answer.bytes.end());
        }
        if (!out && plain_) {
            auto encoded = encodeOnce(plain_, pixels, quality, true, nullptr);
            if (encoded && encoded->size() <= capacity) out = std::vector<uint8_t>(encoded->begin(), encoded->end());
        }
    }
    if (sampleCPU_) {
        uint64_t now = threadCPU();
        if (now >= start) cpuNanoseconds_ += now - start;
    }
    return out;
}

}  // namespace vazadar
