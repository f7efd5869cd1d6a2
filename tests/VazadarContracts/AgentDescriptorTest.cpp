#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <unordered_set>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarPlatform/Base/ProductVersion.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

TEST(AgentDescriptorTest, BuiltInTable) {
    const auto& all = AgentDescriptor::builtIns();
    ASSERT_EQ(all.size(), 5u);
    struct Row {
        const char* id;
        const char* displayName;
        const char* shortName;
        std::optional<std::string> symbol;
        const char* monogram;
        uint32_t capabilities;
        bool homepage;
        double baseHue;
    } rows[] = {
        {"claude-code", "Claude Code", "Claude", "terminal", "Cc", 127, false, 79.85},
        {"codex", "Codex", "Codex", "chevron.left.forwardslash.chevron.right", "Cx", 111, false, 270},
        {"zcode", "ZCode", "ZCode", "z.square", "Zc", 75, true, 165},
        {"antigravity", "Antigravity", "Antigravity", "sparkles", "Ag", 619, true, 225},
        {"kimi-code", "Kimi Code", "Kimi", std::nullopt, "Km", 875, false, 324},
    };
    for (size_t i = 0; i < 5; ++i) {
        const auto& d = all[i];
        const auto& r = rows[i];
        EXPECT_EQ(d.id, AgentKind(r.id));
        EXPECT_EQ(d.displayName, r.displayName);
        EXPECT_EQ(d.shortName, r.shortName);
        EXPECT_EQ(d.glyph.symbol, r.symbol);
        EXPECT_EQ(d.glyph.monogram, r.monogram);
        EXPECT_EQ(d.capabilities.rawValue, r.capabilities) << r.id;
        EXPECT_EQ(d.homepage.has_value(), r.homepage) << r.id;
        EXPECT_EQ(d.palette, AdapterPaletteSpec::defaults(d.id));
        EXPECT_EQ(d.palette.baseHue, r.baseHue);
        EXPECT_EQ(d.origin, AgentOrigin::builtIn);
        EXPECT_EQ(d.version, AgentDescriptor::applicationVersion());
        if (d.homepage) {
            EXPECT_TRUE(URL::fromString(d.homepage->absoluteString)) << r.id;
        }
    }
    // The one version every program of the build reports.
    EXPECT_EQ(AgentDescriptor::applicationVersion(), kProductVersion);
    EXPECT_FALSE(kProductVersion.empty());
    EXPECT_EQ(all[0], AgentDescriptor::claudeCode());
    EXPECT_EQ(all[4], AgentDescriptor::kimiCode());
    EXPECT_EQ(&AgentDescriptor::zcode(), &AgentDescriptor::zcode());
    EXPECT_TRUE(AgentDescriptor::antigravity().palette.anchorAttention);
    EXPECT_EQ(AgentDescriptor::zcode().palette.attentionHue, 355);
}

TEST(AgentDescriptorTest, FirstUseFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<const AgentDescriptor*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &AgentDescriptor::builtIns()[i % 5]; });
    }
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], &AgentDescriptor::builtIns()[i % 5]);
}

TEST(AgentDescriptorTest, PaletteWithHueOverride) {
    auto d = AgentDescriptor::antigravity();
    d.palette.states = std::map<SessionActivity, uint32_t>{{SessionActivity::thinking, 0x112233}};
    EXPECT_EQ(d.paletteWith(std::nullopt), d.palette);
    auto overridden = d.paletteWith(120.0);
    EXPECT_EQ(overridden.baseHue, 120.0);
    EXPECT_FALSE(overridden.states);
    EXPECT_TRUE(overridden.anchorAttention);
    EXPECT_EQ(overridden.chroma, d.palette.chroma);
    EXPECT_EQ(overridden.lightness, d.palette.lightness);
    EXPECT_EQ(AgentDescriptor::zcode().paletteWith(10.0).attentionHue, 355);
}

TEST(AgentDescriptorTest, JSONForm) {
    auto kimi = toJSON(AgentDescriptor::kimiCode());
    EXPECT_EQ(kimi["glyph"], JSON::parse(R"({"monogram":"Km"})"));
    EXPECT_FALSE(kimi.contains("homepage"));
    EXPECT_EQ(kimi["origin"], "builtIn");
    EXPECT_EQ(kimi["capabilities"], 875);
    EXPECT_EQ(kimi["id"], "kimi-code");
    EXPECT_TRUE(kimi["palette"].is_object());
    EXPECT_TRUE(toJSON(AgentDescriptor::zcode()).contains("homepage"));

    for (const auto& d : AgentDescriptor::builtIns()) {
        auto back = decodeJSON<AgentDescriptor>(*encodeJSON(d));
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(*back, d);
    }
    auto external = AgentDescriptor::claudeCode();
    external.id = "com.example.tool";
    external.origin = AgentOrigin::external;
    external.capabilities = AgentCapabilities(0xFFFFFFFFu);
    external.version = "";
    auto back = decodeJSON<AgentDescriptor>(*encodeJSON(external));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->capabilities.rawValue, 4294967295u);
    EXPECT_EQ(*back, external);
}

TEST(AgentDescriptorTest, DecodingFailures) {
    JSON base = toJSON(AgentDescriptor::codex());
    struct Case {
        const char* name;
        std::function<void(JSON&)> change;
        DecodeError::Kind kind;
    } cases[] = {
        {"origin unknown", [](JSON& j) { j["origin"] = "builtin"; }, DecodeError::Kind::dataCorrupted},
        {"capabilities negative", [](JSON& j) { j["capabilities"] = -1; }, DecodeError::Kind::dataCorrupted},
        {"capabilities too large", [](JSON& j) { j["capabilities"] = 4294967296LL; }, DecodeError::Kind::dataCorrupted},
        {"capabilities fraction", [](JSON& j) { j["capabilities"] = 1.5; }, DecodeError::Kind::dataCorrupted},
        {"no version", [](JSON& j) { j.erase("version"); }, DecodeError::Kind::keyNotFound},
        {"no monogram", [](JSON& j) { j["glyph"].erase("monogram"); }, DecodeError::Kind::keyNotFound},
        {"bad homepage", [](JSON& j) { j["homepage"] = "not a url"; }, DecodeError::Kind::dataCorrupted},
        {"palette missing anchor", [](JSON& j) { j["palette"].erase("anchorAttention"); }, DecodeError::Kind::keyNotFound},
    };
    for (const auto& c : cases) {
        JSON doc = base;
        c.change(doc);
        auto r = decodeJSON<AgentDescriptor>(*encodeJSON(doc));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().kind, c.kind) << c.name;
    }
    JSON noSymbol = base;
    noSymbol["glyph"].erase("symbol");
    noSymbol["unknown"] = 1;
    auto ok = decodeJSON<AgentDescriptor>(*encodeJSON(noSymbol));
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->glyph.symbol);
}

TEST(AgentDescriptorTest, EqualityCoversVersionAndHomepage) {
    auto a = AgentDescriptor::codex();
    auto b = a;
    b.version = "other";
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));
    auto c = a;
    c.homepage = URL::literal("https://example.com");
    EXPECT_NE(a, c);
    EXPECT_NE(hashValue(a), hashValue(c));
    std::unordered_set<AgentDescriptor> set(AgentDescriptor::builtIns().begin(), AgentDescriptor::builtIns().end());
    EXPECT_EQ(set.size(), 5u);
    EXPECT_FALSE(fromString<AgentOrigin>("BuiltIn"));
    EXPECT_EQ(fromString<AgentOrigin>("external"), AgentOrigin::external);
}

TEST(AgentCapabilitiesTest, SetAlgebra) {
    EXPECT_EQ((AgentCapabilities{AgentCapabilities::tap, AgentCapabilities::questions}).rawValue, 0x280u);
    EXPECT_TRUE(AgentCapabilities{}.isEmpty());
    EXPECT_EQ(AgentCapabilities::eventOptions,
              (AgentCapabilities{AgentCapabilities::tap, AgentCapabilities::approvals, AgentCapabilities::questions}));

    AgentCapabilities c(0x1000 | 0x1);  // an unnamed bit stays set
    EXPECT_TRUE(c.contains(AgentCapabilities(0x1000)));
    EXPECT_TRUE(c.insert(AgentCapabilities::tap));
    EXPECT_FALSE(c.insert(AgentCapabilities::tap));
    EXPECT_EQ(c.remove(AgentCapabilities::questions), std::nullopt);
    EXPECT_EQ(c.remove(AgentCapabilities{AgentCapabilities::tap, AgentCapabilities::questions}), AgentCapabilities::tap);
    EXPECT_FALSE(c.contains(AgentCapabilities::tap));
    EXPECT_EQ(c.update(AgentCapabilities::bit0), AgentCapabilities::bit0);
    EXPECT_EQ(c.update(AgentCapabilities::bit1), std::nullopt);
    EXPECT_TRUE(c.contains(AgentCapabilities::bit1));

    AgentCapabilities a{AgentCapabilities::bit0, AgentCapabilities::bit1};
    AgentCapabilities b{AgentCapabilities::bit1, AgentCapabilities::bit3};
    EXPECT_EQ((a | b).rawValue, 0xBu);
    EXPECT_EQ((a & b).rawValue, 0x2u);
    EXPECT_EQ((a ^ b).rawValue, 0x9u);
    EXPECT_EQ(a.subtracting(b).rawValue, 0x1u);
    EXPECT_TRUE(AgentCapabilities::bit1.isSubset(a));
    EXPECT_TRUE(a.isSuperset(AgentCapabilities::bit0));
    EXPECT_TRUE(a.isDisjoint(AgentCapabilities::bit6));
    EXPECT_FALSE(a.isDisjoint(b));
}

TEST(AgentCapabilitiesTest, ExternalAdapterCapabilities) {
    struct Case {
        bool schemes;
        std::vector<std::string> names;
        bool eventOnly;
        uint32_t expected;
    } cases[] = {
        {false, {}, false, 27},
        {true, {}, false, 27 | 0x4},
        {false, {"tap"}, true, 27 | 0x80 | 0x400},
        {false, {"approvals", "questions"}, false, 27 | 0x300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgentCapabilities::forExternalAdapter(c.schemes, c.names, c.eventOnly).rawValue, c.expected);
    }
}

TEST(AgentDescriptorTest, LookupFindsBuiltInsAndNamesUnknownAgents) {
    for (const auto& d : AgentDescriptor::builtIns()) EXPECT_EQ(AgentDescriptor::lookup(d.id), d);

    struct Case {
        const char* id;
        const char* name;
        const char* monogram;
        AgentOrigin origin;
    };
    const Case cases[] = {
        {"com.example.agent", "com.example.agent", "co", AgentOrigin::external},
        {"mystery", "Agent", "Ag", AgentOrigin::builtIn},
        {"", "Agent", "Ag", AgentOrigin::builtIn},
        {"x.\xC3\xA9", "x.\xC3\xA9", "x.", AgentOrigin::external},
        {"\xC3\xA9t\xC3\xA9.x", "\xC3\xA9t\xC3\xA9.x", "\xC3\xA9t", AgentOrigin::external},
    };
    for (const auto& c : cases) {
        auto d = AgentDescriptor::lookup(AgentKind(c.id));
        EXPECT_EQ(d.id.rawValue, c.id);
        EXPECT_EQ(d.displayName, c.name) << c.id;
        EXPECT_EQ(d.shortName, c.name) << c.id;
        EXPECT_EQ(d.glyph.monogram, c.monogram) << c.id;
        EXPECT_FALSE(d.glyph.symbol.has_value());
        EXPECT_EQ(d.origin, c.origin) << c.id;
        EXPECT_EQ(d.capabilities.rawValue, 0u);
        EXPECT_EQ(d.version, "");
        EXPECT_FALSE(d.homepage.has_value());
        EXPECT_EQ(d.palette, AdapterPaletteSpec::defaults(AgentKind(c.id)));
    }
    EXPECT_EQ(AgentDescriptor::lookup(AgentKind("Codex")).displayName, "Agent");
}

}  // namespace
}  // namespace vazadar
