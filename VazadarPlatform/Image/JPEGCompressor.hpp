#pragma once
// A reusable libjpeg compressor for B,G,R,X rasters (Cairo's RGB24/ARGB32 memory order) of
// one size: baseline JPEG at a given quality, optionally with optimal Huffman coding or
// with Huffman tables handed in.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vazadar {

// One Huffman table as JPEG stores it: code counts per length (index 1...16) and symbols.
struct JPEGHuffmanTable {
    uint8_t counts[17];
    uint8_t symbols[256];
};

struct JPEGHuffmanTables {
    JPEGHuffmanTable dc0, dc1, ac0, ac1;
};

struct JPEGCompressorOptions {
    int width = 0;
    int height = 0;
    // Chroma at full resolution (4:4:4) instead of libjpeg's default 4:2:0.
    bool fullChroma = false;
    // 0: the output grows as needed; otherwise a fixed area, and overflowing it is an error.
    size_t outputCapacity = 0;
};

struct JPEGCompressorState;

class JPEGCompressor {
public:
    explicit JPEGCompressor(JPEGCompressorOptions options);
    ~JPEGCompressor();
    JPEGCompressor(const JPEGCompressor&) = delete;
    JPEGCompressor& operator=(const JPEGCompressor&) = delete;

    // False when libjpeg could not be set up; every encode then fails.
    bool valid() const;
    // One encode of `height` rows `stride` bytes apart. With `tables` the image is coded
    // with them (no optimizing pass); otherwise `optimizeCoding` chooses the optimal
    // tables, and without it the previous encode's tables are kept (libjpeg's standard
    // ones at first). The bytes stay valid until the next encode; nothing on a library error.
    std::optional<std::span<const uint8_t>> encode(const uint8_t* bgrx, size_t stride, int quality, bool optimizeCoding,
                                                   const JPEGHuffmanTables* tables = nullptr);
    // The Huffman tables the last encode coded with.
    std::optional<JPEGHuffmanTables> lastTables() const;
    // libjpeg's message for the last failed encode.
    std::string lastError() const;

private:
    JPEGCompressorState* state_ = nullptr;
};

}  // namespace vazadar
