#pragma once
// Optimal JPEG Huffman code lengths from symbol counts, as libjpeg's jpeg_gen_optimal_table
// builds them (the same merge order, length limit and symbol order, so the same tables), with
// a heap instead of two scans of all 257 counts per merge.
#include <cstdint>

namespace vazadar {

// `counts` holds symbols 0...255 and room for the pseudo-symbol 256; it is left merged as
// libjpeg leaves it. Fills `bits` (codes per length, index 1...16; index 0 is 0) and
// `symbols`. False when a code would be longer than 32 bits.
bool buildOptimalHuffmanTable(long counts[257], uint8_t bits[17], uint8_t symbols[256]);

}  // namespace vazadar
