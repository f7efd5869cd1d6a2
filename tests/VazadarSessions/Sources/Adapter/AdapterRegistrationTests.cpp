// Registration documents: defaults, each member's refusal (message and field), warnings in
// their order, capabilities, and icons drawn with Cairo through the real normaliser.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterIconNormalizer.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRegistration.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"

namespace vazadar {
namespace {

const AgentKind botID("dev.example.bot");

JSONValue::Object object(const std::string& json) {
    auto value = JSONValue::decode(json);
    EXPECT_TRUE(value.has_value()) << json;
    return *value->objectValue();
}

AdapterRegistration decode(const std::string& json, bool installed = true) {
    return AdapterRegistration::decode(object(json), botID, [installed](const std::string&) { return installed; });
}

// "status code field message" of the refusal, or "accepted".
std::string outcome(const std::string& json) {
    try {
        decode(json);
        return "accepted";
    } catch (const AdapterFailure& failure) {
        auto body = JSONValue::decode(failure.response.body);
        const auto* error = body->member("error");
        std::string field = error->member("field") ? std::string(*error->member("field")->stringValue()) : "-";
        return std::to_string(failure.response.status) + " " + std::string(*error->member("code")->stringValue()) + " " +
               field + " " + std::string(*error->member("message")->stringValue());
    }
}

// A square PNG of `side` pixels, or one of width x height.
std::string pngBytes(int width, int height) {
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(surface);
    return out;
}

TEST(AdapterRegistrationTests, MinimalBodyTakesTheDefaults) {
    auto r = decode(R"({"name":"Build Bot Deluxe Edition","palette":{"baseHue":200}})");
    const auto& d = r.descriptor;
    EXPECT_EQ(d.id, botID);
    EXPECT_EQ(d.displayName, "Build Bot Deluxe Edition");
    EXPECT_EQ(d.shortName, "Build Bot De");
    EXPECT_EQ(d.glyph.monogram, "Bu");
    EXPECT_EQ(d.glyph.symbol, std::nullopt);
    EXPECT_EQ(d.palette.chroma, 1.0);
    EXPECT_EQ(d.palette.lightness, 0.0);
    EXPECT_EQ(d.version, "");
    EXPECT_EQ(d.origin, AgentOrigin::external);
    EXPECT_EQ(d.capabilities.rawValue, 0x1u | 0x2u | 0x8u | 0x10u);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.icon, std::nullopt);
}

TEST(AdapterRegistrationTests, MemberRules) {
    const std::string palette = R"("palette":{"baseHue":200})";
    auto with = [&](const std::string& members) { return R"({"name":"Bot",)" + palette + "," + members + "}"; };
    struct Case {
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {R"({"palette":{"baseHue":1}})", "422 invalid_field name name: required"},
        {R"({"name":" \t","palette":{"baseHue":1}})", "422 invalid_field name name: a string of 1 to 32 visible characters"},
        {R"({"name":"Bot"})", "422 invalid_field palette palette: an object with baseHue is required"},
        {R"({"name":"Bot","palette":null})", "422 invalid_field palette palette: an object with baseHue is required"},
        {R"({"name":"Bot","palette":{}})", "422 invalid_field palette.baseHue palette.baseHue: required"},
        {R"({"name":"Bot","palette":{"baseHue":360}})",
         "422 invalid_field palette.baseHue palette.baseHue: a number from 0.0 to below 360.0"},
        {R"({"name":"Bot","palette":{"baseHue":359.99}})", "accepted"},
        {R"({"name":"Bot","palette":{"baseHue":1,"chroma":1.31}})",
         "422 invalid_field palette.chroma palette.chroma: a number from 0.5 to 1.3"},
        {R"({"name":"Bot","palette":{"baseHue":1,"chroma":1.3}})", "accepted"},
        {R"({"name":"Bot","palette":{"baseHue":1,"lightness":0.06}})",
         "422 invalid_field palette.lightness palette.lightness: a number from -0.05 to 0.05"},
        {R"({"name":"Bot","palette":{"baseHue":1,"states":{}}})",
         "422 invalid_field palette.states palette.states: a non-empty object is required"},
        {R"({"name":"Bot","palette":{"baseHue":1,"states":{"error":"#ffffff"}}})",
         "422 invalid_field palette.states.error palette.states.error: a supported state with a #rrggbb colour is required"},
        {R"({"name":"Bot","palette":{"baseHue":1,"states":{"idle":"ffffff"}}})",
         "422 invalid_field palette.states.idle palette.states.idle: a supported state with a #rrggbb colour is required"},
        {R"({"name":"Bot","palette":{"baseHue":1,"states":null}})", "accepted"},
        {with(R"("icon":{})"), "422 invalid_field icon icon: png or appBundleId is required"},
        {with(R"("icon":"x")"), "422 invalid_field icon icon: png or appBundleId is required"},
        {with(R"("icon":null)"), "accepted"},
        {with(R"("icon":{"png":null})"), "422 invalid_field icon.png icon.png: base64 PNG text is required"},
        {with(R"("icon":{"png":"!!"})"), "422 invalid_field icon.png icon.png"},
        {with(R"("icon":{"appBundleId":"word"})"),
         "422 invalid_field icon.appBundleId icon.appBundleId: a reverse-DNS bundle identifier is required"},
        {with(R"("glyph":{})"), "422 invalid_field glyph glyph: an object with symbol or monogram"},
        {with(R"("glyph":{"symbol":"Star"})"), "422 invalid_field glyph.symbol glyph.symbol: a-z 0-9 and dots only"},
        {with(R"("homepage":"http://example.com")"), "422 invalid_field homepage homepage: an https:// URL"},
        {with(R"("homepage":"https://")"), "422 invalid_field homepage homepage: an https:// URL"},
        {with(R"("homepage":"https://example.com/x")"), "accepted"},
        {with(R"("urlSchemes":["a","b","c","d","e"])"), "422 invalid_field urlSchemes urlSchemes: at most 4 schemes"},
        {with(R"("urlSchemes":["zed","zed"])"),
         "422 invalid_field urlSchemes urlSchemes: lowercase, unique, not file/javascript/data/vazadar"},
        {with(R"("urlSchemes":["Zed"])"),
         "422 invalid_field urlSchemes urlSchemes: lowercase, unique, not file/javascript/data/vazadar"},
        {with(R"("urlSchemes":["x-apple.systempreferences"])"),
         "422 invalid_field urlSchemes urlSchemes: lowercase, unique, not file/javascript/data/vazadar"},
        {with(R"("capabilities":["tap","tap"])"), "422 invalid_field capabilities capabilities: unique names required"},
        {with(R"("capabilities":["push"])"), "422 invalid_field capabilities unknown capability"},
        {with(R"("capabilities":["tap","approvals","questions","tap"])"),
         "422 invalid_field capabilities capabilities: up to three names"},
        {with(R"("tapBehavior":"eventOnly")"),
         "422 invalid_field tapBehavior tapBehavior requires tap capability and alsoOpen/eventOnly"},
        {with(R"("capabilities":["tap"],"tapBehavior":"sometimes")"),
         "422 invalid_field tapBehavior tapBehavior requires tap capability and alsoOpen/eventOnly"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.body), c.expected) << c.body;
}

TEST(AdapterRegistrationTests, WarningsInOrder) {
    std::string longKey(100, 'k');
    auto r = decode(R"({"zeta":1,"alpha":2,")" + longKey + R"(":3,"name":"Bot",)" +
                        R"("palette":{"baseHue":1,"glow":1,"states":{"thinking":"#ff0000"}},)" +
                        R"("glyph":{"shape":"x"},"icon":{"appBundleId":"com.example.Missing"}})",
                    false);
    ASSERT_EQ(r.warnings.size(), 7u);
    EXPECT_EQ(r.warnings[0], "unknown field 'alpha' ignored");
    EXPECT_EQ(r.warnings[1], "unknown field '" + std::string(64, 'k') + "' ignored");
    EXPECT_EQ(r.warnings[2], "unknown field 'zeta' ignored");
    EXPECT_EQ(r.warnings[3], "unknown field 'palette.glow' ignored");
    EXPECT_TRUE(r.warnings[4].starts_with("state 'thinking' hue ")) << r.warnings[4];
    EXPECT_TRUE(r.warnings[4].ends_with(" is within 15° of the error hue (30.9°), so it can be hard to tell apart from Error"));
    EXPECT_EQ(r.warnings[5], "icon.appBundleId 'com.example.Missing' is not installed on this computer; using the fallback icon");
    EXPECT_EQ(r.warnings[6], "unknown field 'glyph.shape' ignored");
    EXPECT_EQ(r.descriptor.glyph.monogram, "Bo");
}

TEST(AdapterRegistrationTests, Capabilities) {
    struct Case {
        std::string members;
        uint32_t raw;
    };
    const Case cases[] = {
        {R"("urlSchemes":["zed"])", 0x1F},
        {R"("capabilities":["tap","approvals"])", 0x1B | 0x80 | 0x100},
        {R"("capabilities":["tap"],"tapBehavior":"eventOnly")", 0x1B | 0x80 | 0x400},
        {R"("capabilities":["tap"],"tapBehavior":"alsoOpen")", 0x1B | 0x80},
        {R"("capabilities":["questions"])", 0x1B | 0x200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(R"({"name":"Bot","palette":{"baseHue":1},)" + c.members + "}").descriptor.capabilities.rawValue, c.raw)
            << c.members;
}

TEST(AdapterIconNormalizerTests, RedrawsASquarePNG) {
    auto png = pngBytes(64, 64);
    auto icon = AdapterIconNormalizer::normalize(base64Encode(png));
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->pngSHA256, sha256Hex(png));
    for (auto [bytes, side] : {std::pair{icon->png28, 28u}, {icon->png56, 56u}}) {
        EXPECT_EQ(AdapterIconNormalizer::bigEndianUInt32(bytes, 16), side);
        EXPECT_EQ(AdapterIconNormalizer::bigEndianUInt32(bytes, 20), side);
    }
    auto r = decode(R"({"name":"Bot","palette":{"baseHue":1},"icon":{"png":")" + base64Encode(png) + R"("}})");
    ASSERT_TRUE(r.icon.has_value());
    EXPECT_EQ(r.icon->pngSHA256, sha256Hex(png));
    EXPECT_EQ(r.icon->appBundleID, std::nullopt);
}

TEST(AdapterIconNormalizerTests, Refusals) {
    auto good = pngBytes(32, 32);
    auto corrupt = good;
    corrupt.replace(40, 20, std::string(20, '\x00'));
    struct Case {
        const char* name;
        std::string base64;
        std::string code;
    };
    const Case cases[] = {
        {"too long text", std::string(43697, 'A'), "limit_exceeded"},
        {"empty", "", "invalid_field"},
        {"not ASCII", "\xc3\xa9", "invalid_field"},
        {"not base64", "A===", "invalid_field"},
        {"large PNG", base64Encode(std::string(32769, 'x')), "limit_exceeded"},
        {"short", base64Encode(good.substr(0, 32)), "invalid_field"},
        {"not square", base64Encode(pngBytes(32, 16)), "invalid_field"},
        {"too small", base64Encode(pngBytes(8, 8)), "invalid_field"},
        {"too big", base64Encode(pngBytes(300, 300)), "invalid_field"},
        {"no PNG", base64Encode(std::string(40, 'x')), "invalid_field"},
        {"undecodable", base64Encode(corrupt), "invalid_field"},
    };
    for (const auto& c : cases) {
        auto result = AdapterIconNormalizer::normalize(c.base64);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error().code, c.code) << c.name;
        EXPECT_EQ(result.error().field, "icon.png") << c.name;
    }
}

}  // namespace
}  // namespace vazadar
