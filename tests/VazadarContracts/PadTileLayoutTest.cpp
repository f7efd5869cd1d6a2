#include "VazadarContracts/Pad/PadTileLayout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace vazadar {
namespace {

using Size = std::pair<int64_t, int64_t>;

JSONValue decoded(const std::string& text) { return *JSONValue::decode(text); }

TEST(PadTileLayoutTest, ReadsThePhoneFormStrictly) {
    struct Case {
        const char* json;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"layout":"pad3x3","tileWidth":236,"tileHeight":236,"hubWidth":236,"hubHeight":236})", true},
        {R"({"layout":"pad3x3","tileWidth":236.0,"tileHeight":236,"hubWidth":236,"hubHeight":236})", true},
        {R"({"layout":"pad3x3","tileWidth":236.5,"tileHeight":236,"hubWidth":236,"hubHeight":236})", false},
        {R"({"layout":"pad3x3","tileWidth":true,"tileHeight":236,"hubWidth":236,"hubHeight":236})", false},
        {R"({"layout":"pad3x3","tileWidth":"236","tileHeight":236,"hubWidth":236,"hubHeight":236})", false},
        {R"({"layout":"pad3x3","tileWidth":200,"tileHeight":200,"hubWidth":200,"hubHeight":200})", false},
        {R"({"layout":"pad3x3","tileWidth":236,"tileHeight":236,"hubWidth":236,"hubHeight":118})", false},
        {R"({"layout":"pad3x3","tileWidth":236,"tileHeight":236,"hubWidth":236})", false},
        {R"({"layout":"hex","tileWidth":236,"tileHeight":236,"hubWidth":236,"hubHeight":236})", false},
        {R"({"tileWidth":236,"tileHeight":236,"hubWidth":236,"hubHeight":236})", false},
        {R"({"layout":"rect2x4","tileWidth":200,"tileHeight":200,"hubWidth":2048,"hubHeight":48})", true},
        {R"({"layout":"rect2x4","tileWidth":200,"tileHeight":200,"hubWidth":2049,"hubHeight":48})", false},
        {R"({"layout":"rect2x4","tileWidth":200,"tileHeight":200,"hubWidth":500,"hubHeight":47})", false},
        {R"({"layout":"rect2x4","tileWidth":1025,"tileHeight":200,"hubWidth":500,"hubHeight":100})", false},
        {R"({"layout":"rect2x4","tileWidth":-200,"tileHeight":200,"hubWidth":500,"hubHeight":100})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PadTileLayout::fromJSON(decoded(c.json)).has_value(), c.accepted) << c.json;
}

TEST(PadTileLayoutTest, WritesTheFormsItReads) {
    auto rect = *PadTileLayout::rect(200, 180, 860, 120);
    EXPECT_EQ(PadTileLayout::fromJSON(rect.jsonObject()), rect);
    EXPECT_EQ(PadTileLayout::fromJSON(PadTileLayout::standard.jsonObject()), PadTileLayout::standard);

    JSONValue::Object square = PadTileLayout::standard.layoutFields();
    EXPECT_EQ(JSONValue(square), decoded(R"({"rows":3,"columns":3,"keyWidth":236,"keyHeight":236})"));
    EXPECT_EQ(JSONValue(rect.layoutFields()),
              decoded(R"({"rows":4,"columns":2,"keyWidth":200,"keyHeight":180,"layout":"rect2x4",)"
                      R"("hubWidth":860,"hubHeight":120,"tiles":9})"));
}

TEST(PadTileLayoutTest, HubColumnsAndGap) {
    struct Case {
        int64_t tileWidth, hubWidth, columns, gap;
    };
    const Case cases[] = {{200, 500, 2, 32}, {200, 900, 4, 32}, {200, 860, 4, 20}, {300, 500, 2, 0}};
    for (const auto& c : cases) {
        auto layout = *PadTileLayout::rect(c.tileWidth, 200, c.hubWidth, 100);
        EXPECT_EQ(layout.hubColumns(), c.columns) << c.tileWidth << " " << c.hubWidth;
        EXPECT_EQ(layout.hubGap(), c.gap) << c.tileWidth << " " << c.hubWidth;
    }
}

TEST(PadTileLayoutTest, SizesAndIdentity) {
    auto rect = *PadTileLayout::rect(200, 180, 860, 120);
    EXPECT_EQ(rect.tileSize(0), Size(200, 180));
    EXPECT_EQ(rect.tileSize(8), Size(860, 120));
    EXPECT_EQ(PadTileLayout::standard.tileSize(8), Size(236, 236));
    EXPECT_FALSE(PadTileLayout::square(200));
    EXPECT_EQ(PadTileLayout::square(236), PadTileLayout::standard);
    std::unordered_set<PadTileLayout> set{PadTileLayout::standard, *PadTileLayout::square(236), rect};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vazadar
