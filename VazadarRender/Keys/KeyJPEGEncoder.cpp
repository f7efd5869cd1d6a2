#include "VazadarRender/Keys/KeyJPEGEncoder.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <jpeglib.h>
#include <jerror.h>

#include "VazadarRender/RenderEnvironment.hpp"

namespace vazadar {

namespace {
constexpr size_t outputAreaSize = 131072;
constexpr int headroom = 512;
}  // namespace

// A libjpeg compressor with its own error exit, an in-record destination and, per quality,
// the four Huffman tables of an earlier optimal encode.
struct JPEGTableCache {
    struct ErrorManager {
        jpeg_error_mgr pub;
        jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
    };
    struct Slot {
        bool valid;
        JHUFF_TBL dc0, dc1, ac0, ac1;
    };

    jpeg_compress_struct cinfo;
    ErrorManager err;
    jpeg_destination_mgr dest;
    size_t length;
    uint64_t hits;
    uint64_t passes;
    Slot slots[101];
    unsigned char output[outputAreaSize];
};

extern "C" {
static void cacheErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JPEGTableCache::ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}
static void cacheOutputMessage(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JPEGTableCache::ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
}
static void cacheInitDestination(j_compress_ptr cinfo) {
    auto* cache = reinterpret_cast<JPEGTableCache*>(cinfo->client_data);
    cache->dest.next_output_byte = cache->output;
    cache->dest.free_in_buffer = outputAreaSize;
}
static boolean cacheEmptyOutput(j_compress_ptr cinfo) {
    // A full output area is an error.
    ERREXIT(cinfo, JERR_BUFFER_SIZE);
    return FALSE;
}
static void cacheTermDestination(j_compress_ptr cinfo) {
    auto* cache = reinterpret_cast<JPEGTableCache*>(cinfo->client_data);
    cache->length = outputAreaSize - cache->dest.free_in_buffer;
}
}

namespace {

// Sets up the compressor inside an allocated record; 0 when the library failed.
int initCache(JPEGTableCache* cache) {
    cache->cinfo.err = jpeg_std_error(&cache->err.pub);
    cache->err.pub.error_exit = cacheErrorExit;
    cache->err.pub.output_message = cacheOutputMessage;
    if (setjmp(cache->err.jump)) {
        jpeg_destroy_compress(&cache->cinfo);
        return 0;
    }
    jpeg_create_compress(&cache->cinfo);
    cache->cinfo.client_data = cache;
    cache->dest.init_destination = cacheInitDestination;
    cache->dest.empty_output_buffer = cacheEmptyOutput;
    cache->dest.term_destination = cacheTermDestination;
    cache->cinfo.dest = &cache->dest;
    cache->cinfo.image_width = keyJPEGSide;
    cache->cinfo.image_height = keyJPEGSide;
    cache->cinfo.input_components = 4;
    cache->cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cache->cinfo);
    for (int i = 0; i < cache->cinfo.num_components; ++i) {
        cache->cinfo.comp_info[i].h_samp_factor = 1;
        cache->cinfo.comp_info[i].v_samp_factor = 1;
    }
    cache->cinfo.dct_method = JDCT_ISLOW;
    return 1;
}

JPEGTableCache* createCache() {
    auto* cache = static_cast<JPEGTableCache*>(std::calloc(1, sizeof(JPEGTableCache)));
    if (!cache) return nullptr;
    if (!initCache(cache)) {
        std::free(cache);
        return nullptr;
    }
    return cache;
}

void destroyCache(JPEGTableCache* cache) {
    if (!cache) return;
    jpeg_destroy_compress(&cache->cinfo);
    std::free(cache);
}

// One encode at q; plain C with no C++ object alive across the jump. Returns the length,
// or -1 on a library error.
long encodeOnce(JPEGTableCache* cache, const uint8_t* pixels, int q, int optimize, const JPEGTableCache::Slot* slot) {
    j_compress_ptr cinfo = &cache->cinfo;
    if (setjmp(cache->err.jump)) {
        jpeg_abort_compress(cinfo);
        return -1;
    }
    cache->err.message[0] = 0;
    jpeg_set_quality(cinfo, q, TRUE);
    cinfo->optimize_coding = optimize ? TRUE : FALSE;
    if (slot) {
        if (!cinfo->dc_huff_tbl_ptrs[0]) cinfo->dc_huff_tbl_ptrs[0] = jpeg_alloc_huff_table((j_common_ptr)cinfo);
        if (!cinfo->dc_huff_tbl_ptrs[1]) cinfo->dc_huff_tbl_ptrs[1] = jpeg_alloc_huff_table((j_common_ptr)cinfo);
        if (!cinfo->ac_huff_tbl_ptrs[0]) cinfo->ac_huff_tbl_ptrs[0] = jpeg_alloc_huff_table((j_common_ptr)cinfo);
        if (!cinfo->ac_huff_tbl_ptrs[1]) cinfo->ac_huff_tbl_ptrs[1] = jpeg_alloc_huff_table((j_common_ptr)cinfo);
        *cinfo->dc_huff_tbl_ptrs[0] = slot->dc0;
        *cinfo->dc_huff_tbl_ptrs[1] = slot->dc1;
        *cinfo->ac_huff_tbl_ptrs[0] = slot->ac0;
        *cinfo->ac_huff_tbl_ptrs[1] = slot->ac1;
    }
    jpeg_start_compress(cinfo, TRUE);
    for (JDIMENSION r = 0; r < (JDIMENSION)keyJPEGSide; ++r) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + (size_t)r * keyJPEGStride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return (long)cache->length;
}

struct CacheAnswer {
    bool ok = false;
    size_t length = 0;
};

bool completeTable(JHUFF_TBL& table, bool isDC) {
    return jpegdetail::completeHuffmanTable(table.bits, table.huffval, isDC);
}

// Encode at q fitting `limit`, learning the tables when the slot is missing or too small.
CacheAnswer cacheEncode(JPEGTableCache* cache, const uint8_t* pixels, int q, size_t limit) {
    if (!cache || !pixels || q < 1 || q > 100) return {};
    JPEGTableCache::Slot& slot = cache->slots[q];
    if (slot.valid) {
        long n = encodeOnce(cache, pixels, q, 0, &slot);
        if (n >= 0 && (size_t)n <= limit) {
            cache->hits += 1;
            return {true, (size_t)n};
        }
    }
    cache->passes += 1;
    long n = encodeOnce(cache, pixels, q, 1, nullptr);
    if (n < 0) return {};
    j_compress_ptr cinfo = &cache->cinfo;
    slot.valid = false;
    if (cinfo->dc_huff_tbl_ptrs[0] && cinfo->dc_huff_tbl_ptrs[1] && cinfo->ac_huff_tbl_ptrs[0] &&
        cinfo->ac_huff_tbl_ptrs[1]) {
        slot.dc0 = *cinfo->dc_huff_tbl_ptrs[0];
        slot.dc1 = *cinfo->dc_huff_tbl_ptrs[1];
        slot.ac0 = *cinfo->ac_huff_tbl_ptrs[0];
        slot.ac1 = *cinfo->ac_huff_tbl_ptrs[1];
        bool keep = limit > (size_t)headroom && (size_t)n <= limit - headroom;
        if (keep) {
            keep = completeTable(slot.dc0, true) && completeTable(slot.dc1, true) && completeTable(slot.ac0, false) &&
                   completeTable(slot.ac1, false);
        }
        slot.valid = keep;
    }
    return {true, (size_t)n};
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
    for (int k = 0; k < 256; ++k) {
        if (!valid(k) || length[k] != 0) continue;
        int best = -1;
        for (int s = 0; s < 256; ++s) {
            if (length[s] < 1 || length[s] > 15) continue;
            if (best < 0 || length[s] > length[best] || (length[s] == length[best] && position[s] > position[best]))
                best = s;
        }
        if (best < 0) return false;
        length[best] += 1;
        length[k] = length[best];
        position[k] = nextPosition++;
    }
    // Rebuild: by length, then by position.
    int order[256];
    int placed = 0;
    for (int k = 0; k < 256; ++k)
        if (length[k] > 0) order[placed++] = k;
    for (int i = 1; i < placed; ++i) {
        int v = order[i];
        int j = i - 1;
        while (j >= 0 && position[order[j]] > position[v]) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = v;
    }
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
        CacheAnswer answer = cacheEncode(cached_, pixels, q, keyPacketBudget);
        if (answer.ok) {
            if (answer.length > capacity) {
                lastError_ = "JPEG output larger than the encoder buffer";
                return std::nullopt;
            }
            std::memcpy(buffer_.data(), cached_->output, answer.length);
            return answer.length;
        }
    }
    long n = encodeOnce(plain_, pixels, q, 1, nullptr);
    if (n < 0) {
        lastError_ = plain_->err.message;
        return std::nullopt;
    }
    if ((size_t)n > capacity) {
        lastError_ = "JPEG output larger than the encoder buffer";
        return std::nullopt;
    }
    std::memcpy(buffer_.data(), plain_->output, (size_t)n);
    return (size_t)n;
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
    std::optional<size_t> size;
    int32_t lastQ = 0;
    auto step = [&](int32_t q) -> bool {
        lastLadder_.push_back(q);
        size = attempt(pixels, q);
        lastQ = q;
        return size.has_value();
    };
    bool fitted = false;
    for (int32_t q : {86, 82, 78, 74, 70}) {
        if (q < m) continue;
        if (!step(q)) {
            account();
            return {std::nullopt, 0};
        }
        if (*size <= keyPacketBudget) {
            fitted = true;
            break;
        }
    }
    if (!fitted && size && *size > keyPacketBudget && m <= 66) {
        for (int32_t q = 66; q >= m; q -= 4) {
            if (!step(q)) {
                account();
                return {std::nullopt, 0};
            }
            if (*size <= keyPacketBudget) {
                fitted = true;
                break;
            }
            if (q - 4 < m) break;
        }
    }
    if (!fitted && size && *size > keyPacketBudget && m >= 21 && m < lastQ) {
        if (!step(m)) {
            account();
            return {std::nullopt, 0};
        }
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
            CacheAnswer answer = cacheEncode(cached_, pixels, quality, keyPacketBudget);
            if (answer.ok) out = std::vector<uint8_t>(cached_->output, cached_->output + answer.length);
        }
        if (!out && plain_) {
            long n = encodeOnce(plain_, pixels, quality, 1, nullptr);
            if (n >= 0 && (size_t)n <= capacity) out = std::vector<uint8_t>(plain_->output, plain_->output + n);
        }
    }
    if (sampleCPU_) {
        uint64_t now = threadCPU();
        if (now >= start) cpuNanoseconds_ += now - start;
    }
    return out;
}

}  // namespace vazadar
