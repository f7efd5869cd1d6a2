#include "VazadarPlatform/Image/JPEGOptimalTable.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

extern "C" void jpeg_gen_optimal_table(j_compress_ptr cinfo, JHUFF_TBL* table, long counts[]);

namespace vazadar {
namespace {

using LibraryBuilder = void (*)(j_compress_ptr, JHUFF_TBL*, long*);

// libjpeg's own routine, behind the program's definition.
LibraryBuilder libraryBuilder() { return reinterpret_cast<LibraryBuilder>(dlsym(RTLD_NEXT, "jpeg_gen_optimal_table")); }

struct Counts {
    const char* name;
    std::array<long, 257> counts;
};

std::vector<Counts> countTables() {
    std::vector<Counts> tables;
    uint32_t h = 7;
    auto next = [&] {
        h = h * 1664525u + 1013904223u;
        return h >> 8;
    };
    auto add = [&](const char* name, auto count) {
        Counts c{name, {}};
        for (int i = 0; i < 256; ++i) c.counts[static_cast<size_t>(i)] = count(i);
        tables.push_back(c);
    };
    add("one symbol", [](int i) { return i == 17 ? 40L : 0L; });
    add("DC categories", [](int i) { return i <= 11 ? static_cast<long>(1 + (i * 37) % 90) : 0L; });
    add("all equal", [](int) { return 5L; });
    for (int round = 0; round < 40; ++round) {
        add("sparse random", [&](int) { return next() % 4 == 0 ? static_cast<long>(next() % 300) : 0L; });
        add("ties", [&](int) { return static_cast<long>(next() % 3); });
        add("skewed", [&](int i) { return static_cast<long>(next() % (1u + 20000u / (1u + static_cast<uint32_t>(i)))); });
    }
    // Doubling counts make the plain Huffman lengths run past 16 bits, then the limit moves them.
    add("past sixteen bits", [](int i) { return i < 28 ? (1L << std::min(i, 27)) : (i < 60 ? 1L : 0L); });
    add("largest merges", [](int i) { return i < 4 ? 600000000L : (i < 40 ? 3L : 0L); });
    return tables;
}

TEST(JPEGOptimalTable, SameTablesAsLibjpeg) {
    LibraryBuilder library = libraryBuilder();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(reinterpret_cast<void*>(library), reinterpret_cast<void*>(&jpeg_gen_optimal_table));
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    for (const Counts& c : countTables()) {
        std::array<long, 257> ours = c.counts, theirs = c.counts;
        uint8_t bits[17];
        uint8_t symbols[256] = {};
        ASSERT_TRUE(buildOptimalHuffmanTable(ours.data(), bits, symbols)) << c.name;
        JHUFF_TBL table{};
        library(&cinfo, &table, theirs.data());
        EXPECT_EQ(0, std::memcmp(bits, table.bits, sizeof bits)) << c.name;
        int coded = 0;
        for (int len = 1; len <= 16; ++len) coded += bits[len];
        EXPECT_EQ(0, std::memcmp(symbols, table.huffval, static_cast<size_t>(coded))) << c.name;
        EXPECT_EQ(ours, theirs) << c.name;
    }
    jpeg_destroy_compress(&cinfo);
}

// libjpeg's optimising pass reaches the program's builder.
TEST(JPEGOptimalTable, ProgramDefinitionTakesTheLibrarySlot) {
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "jpeg_gen_optimal_table"), reinterpret_cast<void*>(&jpeg_gen_optimal_table));
}

}  // namespace
}  // namespace vazadar
