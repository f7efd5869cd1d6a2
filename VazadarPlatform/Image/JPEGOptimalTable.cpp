#include "VazadarPlatform/Image/JPEGOptimalTable.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vazadar {

namespace {
constexpr int maxInitialLength = 32;
// libjpeg never picks a count above this for a merge.
constexpr long largestMergedCount = 1000000000L;
}  // namespace

bool buildOptimalHuffmanTable(long counts[257], uint8_t bits[17], uint8_t symbols[256]) {
    uint8_t lengths[maxInitialLength + 1] = {};
    int codeSize[257] = {};
    int others[257];
    std::fill(std::begin(others), std::end(others), -1);
    counts[256] = 1;  // so that no real symbol gets the all-ones code
    // Smallest count first; among equal counts the larger symbol, as libjpeg's scans pick.
    auto later = [&](int a, int b) { return counts[a] > counts[b] || (counts[a] == counts[b] && a < b); };
    int heap[257];
    int size = 0;
    for (int i = 0; i <= 256; ++i)
        if (counts[i] != 0) heap[size++] = i;
    std::make_heap(heap, heap + size, later);
    auto pop = [&] {
        std::pop_heap(heap, heap + size, later);
        return heap[--size];
    };
    while (size >= 2 && counts[heap[0]] <= largestMergedCount) {
        int c1 = pop();
        if (counts[heap[0]] > largestMergedCount) break;
        int c2 = pop();
        counts[c1] += counts[c2];
        counts[c2] = 0;
        heap[size++] = c1;
        std::push_heap(heap, heap + size, later);
        // Every symbol under either branch gets one bit longer; c2's chain joins c1's.
        ++codeSize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codeSize[c1];
        }
        others[c1] = c2;
        ++codeSize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codeSize[c2];
        }
    }
    for (int i = 0; i <= 256; ++i) {
        if (codeSize[i] == 0) continue;
        if (codeSize[i] > maxInitialLength) return false;
        ++lengths[codeSize[i]];
    }
    // Codes over 16 bits: pairs move up, each taking a shorter code's place as their prefix.
    int i = maxInitialLength;
    for (; i > 16; --i) {
        while (lengths[i] > 0) {
            int j = i - 2;
            while (lengths[j] == 0) --j;
            lengths[i] -= 2;
            lengths[i - 1] += 1;
            lengths[j + 1] += 2;
            lengths[j] -= 1;
        }
    }
    // The pseudo-symbol leaves the longest length in use.
    while (lengths[i] == 0) --i;
    lengths[i] -= 1;
    std::memcpy(bits, lengths, 17);
    // Symbols by their first code size, then by value (the limit above does not reorder them).
    int next[maxInitialLength + 2] = {};
    for (int symbol = 0; symbol <= 255; ++symbol)
        if (codeSize[symbol] > 0) ++next[codeSize[symbol] + 1];
    for (int length = 2; length <= maxInitialLength + 1; ++length) next[length] += next[length - 1];
    for (int symbol = 0; symbol <= 255; ++symbol)
        if (codeSize[symbol] > 0) symbols[next[codeSize[symbol]]++] = static_cast<uint8_t>(symbol);
    return true;
}

}  // namespace vazadar
