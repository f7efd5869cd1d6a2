#include "VazadarPlatform/Image/JPEGCompressor.hpp"

#include <cstdlib>
#include <cstring>

#include <jerror.h>

#include "VazadarPlatform/Image/JPEGErrorManager.hpp"
#include "VazadarPlatform/Image/JPEGOptimalTable.hpp"

namespace vazadar {

// Plain C data: it lives in calloc'd memory so that a longjmp never skips a destructor.
struct JPEGCompressorState {
    jpeg_compress_struct cinfo;
    JPEGErrorManager err;
    jpeg_destination_mgr dest;
    unsigned char* output;
    size_t capacity;
    bool growable;
    size_t length;
};

namespace {
constexpr size_t firstGrowableCapacity = 4096;

using State = JPEGCompressorState;
}  // namespace

extern "C" {
static void compressorInitDestination(j_compress_ptr cinfo) {
    auto* state = static_cast<State*>(cinfo->client_data);
    state->dest.next_output_byte = state->output;
    state->dest.free_in_buffer = state->capacity;
}

static boolean compressorEmptyOutput(j_compress_ptr cinfo) {
    auto* state = static_cast<State*>(cinfo->client_data);
    // A full fixed area is an error.
    if (!state->growable) ERREXIT(cinfo, JERR_BUFFER_SIZE);
    size_t grown = state->capacity * 2;
    auto* output = static_cast<unsigned char*>(std::realloc(state->output, grown));
    if (!output) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    state->output = output;
    state->dest.next_output_byte = output + state->capacity;
    state->dest.free_in_buffer = grown - state->capacity;
    state->capacity = grown;
    return TRUE;
}

static void compressorTermDestination(j_compress_ptr cinfo) {
    auto* state = static_cast<State*>(cinfo->client_data);
    state->length = state->capacity - state->dest.free_in_buffer;
}

// libjpeg's optimal coding calls this exported routine through its symbol table, so the
// program's definition takes the place of the library's: the same tables, without the two
// scans of all counts per merge that made it most of an optimising pass.
void jpeg_gen_optimal_table(j_compress_ptr cinfo, JHUFF_TBL* table, long counts[]) {
    if (!vazadar::buildOptimalHuffmanTable(counts, table->bits, table->huffval)) ERREXIT(cinfo, JERR_HUFF_CLEN_OVERFLOW);
    table->sent_table = FALSE;
}
}

namespace {

bool setUp(State* state, const JPEGCompressorOptions& options) {
    installJPEGErrorManager(reinterpret_cast<j_common_ptr>(&state->cinfo), state->err);
    if (setjmp(state->err.jump)) {
        jpeg_destroy_compress(&state->cinfo);
        return false;
    }
    jpeg_create_compress(&state->cinfo);
    state->cinfo.client_data = state;
    state->dest.init_destination = compressorInitDestination;
    state->dest.empty_output_buffer = compressorEmptyOutput;
    state->dest.term_destination = compressorTermDestination;
    state->cinfo.dest = &state->dest;
    state->cinfo.image_width = static_cast<JDIMENSION>(options.width);
    state->cinfo.image_height = static_cast<JDIMENSION>(options.height);
    state->cinfo.input_components = 4;
    state->cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&state->cinfo);
    if (options.fullChroma) {
        for (int i = 0; i < state->cinfo.num_components; ++i) {
            state->cinfo.comp_info[i].h_samp_factor = 1;
            state->cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    state->cinfo.dct_method = JDCT_ISLOW;
    return true;
}

void copyTable(JHUFF_TBL& to, const JPEGHuffmanTable& from) {
    std::memcpy(to.bits, from.counts, sizeof from.counts);
    std::memcpy(to.huffval, from.symbols, sizeof from.symbols);
    to.sent_table = FALSE;
}

void copyTable(JPEGHuffmanTable& to, const JHUFF_TBL& from) {
    std::memcpy(to.counts, from.bits, sizeof to.counts);
    std::memcpy(to.symbols, from.huffval, sizeof to.symbols);
}

void useTable(j_compress_ptr cinfo, JHUFF_TBL*& slot, const JPEGHuffmanTable& table) {
    if (!slot) slot = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(cinfo));
    copyTable(*slot, table);
}

// One encode; plain C with no C++ object alive across the jump. The length, or -1.
long encodeOnce(State* state, const uint8_t* bgrx, size_t stride, int quality, bool optimize, const JPEGHuffmanTables* tables) {
    j_compress_ptr cinfo = &state->cinfo;
    if (setjmp(state->err.jump)) {
        jpeg_abort_compress(cinfo);
        return -1;
    }
    state->err.message[0] = 0;
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->optimize_coding = optimize ? TRUE : FALSE;
    if (tables) {
        useTable(cinfo, cinfo->dc_huff_tbl_ptrs[0], tables->dc0);
        useTable(cinfo, cinfo->dc_huff_tbl_ptrs[1], tables->dc1);
        useTable(cinfo, cinfo->ac_huff_tbl_ptrs[0], tables->ac0);
        useTable(cinfo, cinfo->ac_huff_tbl_ptrs[1], tables->ac1);
    }
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgrx + static_cast<size_t>(cinfo->next_scanline) * stride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return static_cast<long>(state->length);
}

}  // namespace

JPEGCompressor::JPEGCompressor(JPEGCompressorOptions options) {
    if (options.width <= 0 || options.height <= 0) return;
    auto* state = static_cast<State*>(std::calloc(1, sizeof(State)));
    if (!state) return;
    state->growable = options.outputCapacity == 0;
    state->capacity = state->growable ? firstGrowableCapacity : options.outputCapacity;
    state->output = static_cast<unsigned char*>(std::malloc(state->capacity));
    if (!state->output || !setUp(state, options)) {
        std::free(state->output);
        std::free(state);
        return;
    }
    state_ = state;
}

JPEGCompressor::~JPEGCompressor() {
    if (!state_) return;
    jpeg_destroy_compress(&state_->cinfo);
    std::free(state_->output);
    std::free(state_);
}

bool JPEGCompressor::valid() const { return state_ != nullptr; }

std::optional<std::span<const uint8_t>> JPEGCompressor::encode(const uint8_t* bgrx, size_t stride, int quality,
                                                               bool optimizeCoding, const JPEGHuffmanTables* tables) {
    if (!state_ || !bgrx) return std::nullopt;
    long length = encodeOnce(state_, bgrx, stride, quality, optimizeCoding && !tables, tables);
    if (length < 0) return std::nullopt;
    return std::span<const uint8_t>(state_->output, static_cast<size_t>(length));
}

std::optional<JPEGHuffmanTables> JPEGCompressor::lastTables() const {
    if (!state_) return std::nullopt;
    const jpeg_compress_struct& cinfo = state_->cinfo;
    if (!cinfo.dc_huff_tbl_ptrs[0] || !cinfo.dc_huff_tbl_ptrs[1] || !cinfo.ac_huff_tbl_ptrs[0] || !cinfo.ac_huff_tbl_ptrs[1])
        return std::nullopt;
    JPEGHuffmanTables tables;
    copyTable(tables.dc0, *cinfo.dc_huff_tbl_ptrs[0]);
    copyTable(tables.dc1, *cinfo.dc_huff_tbl_ptrs[1]);
    copyTable(tables.ac0, *cinfo.ac_huff_tbl_ptrs[0]);
    copyTable(tables.ac1, *cinfo.ac_huff_tbl_ptrs[1]);
    return tables;
}

std::string JPEGCompressor::lastError() const { return state_ ? std::string(state_->err.message) : std::string(); }

}  // namespace vazadar
