#include "VazadarPhonePad/Wire/PadRenderCaps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace vazadar {
namespace {

using Kinds = std::vector<std::optional<std::string>>;
using Native = std::array<bool, 9>;

JSONValue decoded(const std::string& text) { return JSONValue::decode(text).value(); }

// A phone-mode render object with these other members.
std::optional<PadRenderCaps> caps(const std::string& members) {
    return PadRenderCaps::fromJSON(decoded(R"({"mode":"phone",)" + members + "}"));
}

TEST(PadRenderCapsTest, ReadsTheRenderObject) {
    struct Case {
        std::string object;
        std::optional<int64_t> maxStateBytes;  // nothing: refused
    };
    const std::string surfaces33 = [] {
        std::string list;
        for (int i = 0; i < 33; ++i) list += (i ? ",\"k" : "\"k") + std::to_string(i) + "\"";
        return list;
    }();
    const Case cases[] = {
        {R"({"mode":"phone","stateVersions":[1]})", 16384},
        {R"({"mode":"mac","stateVersions":[1]})", 16384},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":16384})", 16384},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":16384.0})", 16384},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":100000})", 100000},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":262144})", 262144},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":1000000})", 262144},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":16383})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":16384.5})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":true})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":null})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[1],"maxStateBytes":"20000"})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[2]})", 16384},
        {R"({"mode":"phone","stateVersions":[1,2,3,4,5,6,7,8]})", 16384},
        {R"({"mode":"phone","stateVersions":[1,2,3,4,5,6,7,8,9]})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[]})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[0]})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[1,true]})", std::nullopt},
        {R"({"mode":"phone","stateVersions":1})", std::nullopt},
        {R"({"mode":"phone"})", std::nullopt},
        {R"({"stateVersions":[1]})", std::nullopt},
        {R"({"mode":"Phone","stateVersions":[1]})", std::nullopt},
        {R"({"mode":1,"stateVersions":[1]})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[1],"surfaces":["tile","warp"],"themes":["frosted"]})", 16384},
        {R"({"mode":"phone","stateVersions":[1],"surfaces":[)" + surfaces33 + "]}", std::nullopt},
        {R"({"mode":"phone","stateVersions":[1],"surfaces":[")" + std::string(65, 's') + R"("]})", std::nullopt},
        {R"({"mode":"phone","stateVersions":[1],"themes":"frosted"})", std::nullopt},
        {R"(["mode","phone"])", std::nullopt},
    };
    for (const auto& c : cases) {
        auto read = PadRenderCaps::fromJSON(decoded(c.object));
        ASSERT_EQ(read.has_value(), c.maxStateBytes.has_value()) << c.object;
        if (read) {
            EXPECT_EQ(read->maxStateBytes, *c.maxStateBytes) << c.object;
        }
    }
}

TEST(PadRenderCapsTest, WritesWhatItReadsAndKnowsItsSurfaces) {
    auto read = caps(R"("stateVersions":[2,1],"surfaces":["warp","tile","notice"],"themes":["neko","frosted"],"maxStateBytes":65536)");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stateVersions, (std::vector<uint64_t>{2, 1}));
    EXPECT_EQ(read->commonStateVersion(), 1u);
    EXPECT_EQ(read->surfaces, (std::set<std::string>{"notice", "tile", "warp"}));
    EXPECT_EQ(read->supportedSurfaces(), (std::set<std::string>{"notice", "tile"}));
    EXPECT_EQ(read->jsonObject().sortedJSONData().value(),
              R"({"maxStateBytes":65536,"mode":"phone","stateVersions":[2,1],"surfaces":["notice","tile","warp"],)"
              R"("themes":["frosted","neko"]})");
    EXPECT_EQ(PadRenderCaps::fromJSON(read->jsonObject()), read);

    auto other = *read;
    other.themes.erase("neko");
    EXPECT_NE(other, *read);
    std::unordered_set<PadRenderCaps> set{*read, other, *read};
    EXPECT_EQ(set.size(), 2u);

    EXPECT_EQ(caps(R"("stateVersions":[2])")->commonStateVersion(), std::nullopt);
}

TEST(PadRenderCapsTest, DecidesNativeTiles) {
    const auto full = caps(R"("stateVersions":[1],"surfaces":["tile","notice","placeholder"],"themes":["frosted","neko"])").value();
    auto withMode = [&](PadRenderMode mode) {
        auto c = full;
        c.mode = mode;
        return c;
    };
    auto withVersions = [&](std::vector<uint64_t> versions) {
        auto c = full;
        c.stateVersions = std::move(versions);
        return c;
    };
    const Kinds tiles{"tile", "tile", "tile", "tile", "tile", "tile", "tile", "tile", "hub"};
    Kinds withNotice = tiles;
    withNotice[3] = "notice";
    const Kinds fillers{"tile", "placeholder", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    const Kinds onlyFillers{"placeholder", "placeholder", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "placeholder"};
    Kinds fillersBesideHub = fillers;
    fillersBesideHub[8] = "hub";

    struct Case {
        const char* name;
        PadRenderCaps caps;
        Kinds kinds;
        const char* theme;
        Native expected;
    };
    const Native none{};
    const Case cases[] = {
        {"themed tiles under a native theme", full, tiles, "frosted", {1, 1, 1, 1, 1, 1, 1, 1, 0}},
        {"themed tiles under another theme", full, tiles, "neko", none},
        {"a notice stays native under any theme", full, withNotice, "neko", {0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"a theme the phone lacks", full, tiles, "ember", none},
        {"mode mac", withMode(PadRenderMode::mac), tiles, "frosted", none},
        {"no common version", withVersions({2}), tiles, "frosted", none},
        {"eight kinds", full, Kinds(tiles.begin(), tiles.end() - 1), "frosted", none},
        {"ten kinds", full, [&] { auto k = tiles; k.push_back("tile"); return k; }(), "frosted", none},
        {"filler beside a native tile", full, fillers, "frosted", {1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"filler beside a tile drawn here", full, fillers, "neko", none},
        {"filler beside a hub drawn here", full, fillersBesideHub, "frosted", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"fillers only", full, onlyFillers, "frosted", none},
    };
    for (const auto& c : cases) EXPECT_EQ(c.caps.nativeTiles(c.kinds, c.theme), c.expected) << c.name;
}

}  // namespace
}  // namespace vazadar
