#include "VazadarRender/Text/TextLines.hpp"

#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

namespace {

struct LineKey {
    std::string text;
    const Font* font;
    std::vector<double> components;
    bool operator==(const LineKey&) const = default;
};

struct LineKeyHash {
    size_t operator()(const LineKey& key) const noexcept {
        Hasher h;
        h.combine(key.text);
        h.combineWord(reinterpret_cast<uintptr_t>(key.font));
        h.combineWord(key.components.size());
        for (double c : key.components) h.combine(c);  // -0.0 feeds as 0.0
        return static_cast<size_t>(h.finalize());
    }
};

struct LineEntry {
    FontRef font;  // keeps the font's identity from being reused while the entry exists
    TextLineRef line;
};

struct LineCache {
    std::unordered_map<LineKey, LineEntry, LineKeyHash> entries;
};

LineCache*& threadCache() {
    thread_local std::unique_ptr<LineCache> owner;
    thread_local LineCache* cache = nullptr;
    if (cache == nullptr) {
        owner = std::make_unique<LineCache>();
        cache = owner.get();
    }
    return cache;
}

}  // namespace

namespace TextLines {

TextLineRef line(std::string_view text, const FontRef& font, RGBAColor color, bool cached) {
    if (!cached) return TextLine::make(text, font, color);
    LineCache& cache = *threadCache();
    auto components = color.components();
    LineKey key{std::string(text), font.get(), std::vector<double>(components.begin(), components.end())};
    if (!cache.entries.empty()) {
        auto found = cache.entries.find(key);
        if (found != cache.entries.end()) return found->second.line;
    }
    TextLineRef made = TextLine::make(text, font, color);
    if (cache.entries.size() >= capacity) cache.entries.clear();
    cache.entries.emplace(std::move(key), LineEntry{font, made});
    return made;
}

double measuredWidth(std::string_view text, const FontRef& font) {
    return line(text, font, RGBAColor{1, 1, 1, 1}, true)->width();
}

size_t cachedCount() { return threadCache()->entries.size(); }

void clearThreadCache() { threadCache()->entries.clear(); }

}  // namespace TextLines

}  // namespace vazadar
