#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "VazadarRender/Character/CharacterRenderer.hpp"
#include "VazadarRender/Character/CharacterScene.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;

namespace {

std::string doc(const std::string& states, const std::string& head = R"("formatVersion": 1, "viewBox": [0, 0, 120, 120])") {
    return R"({"id": "t", )" + head + R"(, "states": )" + states + "}";
}

std::string shapeState(const std::string& extra) {
    return R"({"idle": {"nodes": [{"type": "shape", "path": "M0 0 L10 10 Z")" + extra + "}]}}";
}

std::string animated(const std::string& body) {
    return shapeState(R"(, "animation": )" + body);
}

std::string anim(const std::string& frames, const std::string& easing = R"({"type": "steps", "count": 2})",
                 const std::string& iterations = R"("infinite")", const std::string& duration = "2") {
    return R"({"duration": )" + duration + R"(, "iterations": )" + iterations + R"(, "easing": )" + easing +
           R"(, "origin": [0, 0], "keyframes": )" + frames + "}";
}

std::string frames(std::initializer_list<std::string> list) {
    std::string out = "[";
    for (const auto& f : list) out += (out.size() > 1 ? ", " : "") + f;
    return out + "]";
}

std::string kf(double t, const std::string& transform = "[]", double opacity = 1) {
    return R"({"t": )" + std::to_string(t) + R"(, "opacity": )" + std::to_string(opacity) + R"(, "transform": )" +
           transform + "}";
}

// A resource folder whose Characters/ subfolder holds the scene files a test writes.
struct CharacterFolder {
    vazadar::testing::TempFolder temp{"vazadar-character"};
    std::filesystem::path path = temp.path();
    void write(const std::string& name, const std::string& text) const {
        vazadar::testing::writeFile(path / "Characters" / (name + ".json"), text);
    }
};

}  // namespace

TEST(CharacterScene, ShippedScenesDecodeWithEveryDrawnState) {
    for (const char* name : {"bit", "dew", "ember", "neko", "puff"}) {
        SCOPED_TRACE(name);
        auto scene = CharacterRenderer::shared().scene(name);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->id, name);
        EXPECT_FALSE(scene->bounds.null);
        for (SessionActivity a : sessionActivityAllCases) {
            if (a == SessionActivity::empty) continue;
            SCOPED_TRACE(std::string(toString(a)));
            EXPECT_TRUE(scene->state(toString(a)));
            auto period = CharacterRenderer::shared().loopPeriod(name, a);
            ASSERT_TRUE(period);
            EXPECT_LE(*period, 60.0);
        }
        EXPECT_FALSE(CharacterRenderer::shared().loopPeriod(name, SessionActivity::empty));
    }
}

TEST(CharacterScene, BadDocumentsAreRefusedWithTheirFault) {
    struct Case {
        std::string text;
        std::string fault;
    };
    const std::string twoFrames = frames({kf(0), kf(1)});
    const std::vector<Case> cases = {
        {"{", "malformed JSON"},
        {doc("{}", R"("formatVersion": 2, "viewBox": [0, 0, 120, 120])"), "formatVersion: must be 1"},
        {doc("{}", R"("formatVersion": 1.5, "viewBox": [0, 0, 120, 120])"), "formatVersion: expected an integer"},
        {doc("{}", R"("formatVersion": 1, "viewBox": [0, 0, 118, 118])"), "viewBox"},
        {doc("{}", R"("formatVersion": 1, "viewBox": [0, 0, 120])"), "viewBox"},
        {doc("{}", R"("formatVersion": 1)"), "missing \"viewBox\""},
        {doc(R"({"idle": {"nodes": [{"type": "group"}]}})"), "states.idle.nodes[0]: a group needs \"nodes\""},
        {doc(R"({"idle": {"nodes": [{"type": "shape"}]}})"), "a shape needs \"path\""},
        {doc(R"({"idle": {"nodes": [{"type": "blob"}]}})"), "must be \"group\" or \"shape\""},
        {doc(R"({"idle": {"nodes": [{"type": "group", "nodes": [], "matrix": [1, 0, 0, 1, 0]}]}})"), "six numbers"},
        {doc(R"({"idle": {"nodes": [{"type": "group", "nodes": [], "clip": ["M0,0 L1,1"]}]}})"), "clip[0]"},
        {doc(shapeState(R"(, "opacity": "1")")), "states.idle.nodes[0].opacity: expected a number"},
        {doc(R"({"idle": {"nodes": [{"type": "shape", "path": "m10 10"}]}})"), "path: not a valid outline"},
        {doc(animated(anim(twoFrames, R"({"type": "steps", "count": 2})", R"("3")"))), "iterations"},
        {doc(animated(anim(twoFrames, R"({"type": "steps", "count": 2})", "3"))), "iterations: expected a string"},
        {doc(animated(anim(twoFrames, R"({"type": "steps", "count": 2})", R"("infinite")", "0"))), "duration"},
        {doc(animated(anim(frames({kf(0), kf(0.6), kf(0.4), kf(1)})))), "must not decrease"},
        {doc(animated(anim(frames({kf(0.1), kf(1)})))), "t 0"},
        {doc(animated(anim(frames({kf(0)})))), "at least two"},
        {doc(animated(anim(frames({kf(0, R"([{"op": "rotate", "v": [1, 2]}])"), kf(1)})))), "rotate with one"},
        {doc(animated(anim(frames({kf(0, R"([{"op": "translate", "v": [0, 0]}, {"op": "rotate", "v": [0]}])"),
                                   kf(1, R"([{"op": "rotate", "v": [0]}, {"op": "translate", "v": [0, 0]}])")})))),
         "differs from the first keyframe"},
        {doc(animated(anim(frames({kf(0, "[]", 1.5), kf(1)})))), "opacity: must lie in 0 to 1"},
        {doc(animated(anim(twoFrames, R"({"type": "steps", "count": 0})"))), "count above 0"},
        {doc(animated(anim(twoFrames, R"({"type": "cubic-bezier", "x1": 0, "y1": 0, "x2": 1})"))), "x1, y1, x2 and y2"},
        {doc(animated(anim(twoFrames, R"({"type": "linear"})"))), "easing.type"},
        {doc(shapeState(R"(, "fill": {"kind": "slot", "slot": "mid", "spread": 3})")), "fill.spread: expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parseCharacterScene(std::string_view(c.text));
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find(c.fault), std::string::npos) << r.error();
    }
}

TEST(CharacterScene, AcceptedDocumentsAndIgnoredPaints) {
    EXPECT_TRUE(parseCharacterScene(std::string_view(doc("{}"))));
    EXPECT_TRUE(parseCharacterScene(std::string_view(doc(R"({"idle": {"nodes": []}})"))));
    EXPECT_TRUE(parseCharacterScene(std::string_view(
        doc(R"({"idle": {"nodes": [{"type": "group", "nodes": [], "clip": []}, {"type": "shape", "path": "M1 1", "matrix": [1]}]}})"))));
    EXPECT_TRUE(parseCharacterScene(std::string_view(doc(animated(anim(frames({kf(0), kf(0.5), kf(0.5), kf(1)})))))));
    EXPECT_TRUE(parseCharacterScene(
        std::string_view(doc(animated(anim(frames({kf(0), kf(1)}), R"({"type": "cubic-bezier", "x1": 2, "y1": 0, "x2": 1, "y2": 1})"))))));
    // Invalid paints drop the fill or the stroke, never the document.
    const std::vector<std::pair<std::string, bool>> fills = {
        {R"({"kind": "slot", "slot": "mid"})", true},
        {R"({"kind": "slot", "slot": "glow"})", false},
        {R"({"kind": "literal", "hex": "#FFaa00"})", true},
        {R"({"kind": "literal", "hex": "#FFF"})", false},
        {R"({"kind": "literal", "hex": "FFAA00"})", false},
        {R"({"kind": "literal", "hex": "#FFAA00FF"})", false},
        {R"({"kind": "linear", "stops": []})", false},
        {R"({"kind": "linear", "stops": [{"offset": 0, "opacity": 1, "paint": {"kind": "slot", "slot": "hi"}}, {"offset": 0.3, "opacity": 1, "paint": {"kind": "slot", "slot": "hi"}}, {"offset": 0.3, "opacity": 1, "paint": {"kind": "literal", "hex": "#000000"}}]})", true},
        {R"({"kind": "radial", "stops": [{"offset": 0.5, "opacity": 1, "paint": {"kind": "slot", "slot": "hi"}}, {"offset": 0.2, "opacity": 1, "paint": {"kind": "slot", "slot": "hi"}}]})", false},
        {R"({"kind": "radial", "stops": [{"offset": 1.2, "opacity": 1, "paint": {"kind": "slot", "slot": "hi"}}]})", false},
        {R"({"kind": "radial", "stops": [{"offset": 0, "opacity": 1, "paint": {"kind": "linear", "stops": []}}]})", false},
        {R"({"kind": "pattern"})", false},
    };
    for (const auto& [paint, kept] : fills) {
        SCOPED_TRACE(paint);
        auto r = parseCharacterScene(std::string_view(doc(shapeState(R"(, "fill": )" + paint))));
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->state("idle")->nodes[0]->fill.has_value(), kept);
    }
    auto colour = parseCharacterScene(std::string_view(doc(shapeState(R"(, "fill": {"kind": "literal", "hex": "#ffAA00"})"))));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->state("idle")->nodes[0]->fill->hex, 0xFFAA00u);
}

TEST(CharacterScene, OutlineSyntax) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"M10 10 L20 20 Z", true}, {"M0 0C1 2 3 4 5 6", true}, {"M-1.5e1 +.5Z", true}, {"  M 5. 5  ", true},
        {"M10,10 L20,20", false},  {"m10 10", false},          {"M10 10 20 20", false}, {"L1 1", false},
        {"C1 1 2 2 3 3", false},   {"Z", false},               {"", false},             {"M1e 5", false},
        {"M10-5", true},           {"M1.5.5", true},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseScenePath(text).has_value(), valid);
    }
    auto p = parseScenePath("M-1.5e1 +.5Z");
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->steps[0].v[0], -15);
    EXPECT_DOUBLE_EQ(p->steps[0].v[1], 0.5);
    auto q = parseScenePath("M1.5.5");
    ASSERT_TRUE(q);
    EXPECT_DOUBLE_EQ(q->steps[0].v[1], 0.5);
}

TEST(CharacterScene, EasingProgressAndBounds) {
    SceneEasing steps{true, 4};
    EXPECT_DOUBLE_EQ(steps.value(0.99), 0.75);
    EXPECT_DOUBLE_EQ(steps.value(1), 1);
    SceneEasing linear{false, 1, 0, 0, 1, 1};
    EXPECT_NEAR(linear.value(0.5), 0.5, 1e-5);
    SceneAnimation a;
    a.duration = 2;
    EXPECT_DOUBLE_EQ(a.progress(-0.5, 0, std::nullopt), 0.75);
    EXPECT_DOUBLE_EQ(a.progress(NAN, 0, std::nullopt), 0);
    // Demo loop: whole cycles per 60 s.
    a.duration = 2.5;
    EXPECT_NEAR(a.progress(0, 0, 2.5 / 2), 0.5, 1e-9);  // 24 cycles
    a.duration = 7;
    EXPECT_NEAR(a.progress(0, 0, 60.0 / 9 / 2), 0.5, 1e-9);  // 9 cycles
    a.duration = 90;
    EXPECT_NEAR(a.progress(0, 0, 30), 0.5, 1e-9);

    auto r = parseCharacterScene(std::string_view(doc(
        R"({"idle": {"nodes": [{"type": "group", "matrix": [2, 0, 0, 2, 10, 0], "nodes": [{"type": "shape", "path": "M0 0 L10 0 L10 10 Z", "stroke": {"paint": {"kind": "slot", "slot": "mid"}, "width": 2, "cap": "x", "join": "y"}}]}]}})")));
    ASSERT_TRUE(r);
    auto b = r->state("idle")->bounds;
    EXPECT_NEAR(b.x, 8, 1e-9);
    EXPECT_NEAR(b.y, -2, 1e-9);
    EXPECT_NEAR(b.width, 24, 1e-9);
    EXPECT_NEAR(b.height, 24, 1e-9);
}

TEST(CharacterRenderer, NamesLoadingAndLoopPeriods) {
    CharacterFolder dir;
    const std::string shape = R"({"type": "shape", "path": "M0 0 L120 0 L120 120 L0 120 Z", "fill": {"kind": "slot", "slot": "mid"})";
    auto withDuration = [&](const std::string& d) {
        return shape + R"(, "animation": )" + anim(frames({kf(0), kf(1)}), R"({"type": "steps", "count": 1})", R"("infinite")", d) + "}";
    };
    dir.write("good", doc(R"({"idle": {"nodes": [)" + withDuration("1.5") + ", " + withDuration("2") +
                          R"(]}, "tool": {"nodes": [)" + withDuration("0.7") + ", " + withDuration("60.5") +
                          R"(]}, "done": {"nodes": [)" + shape + "}]}}"));
    dir.write("bad", doc("{}", R"("formatVersion": 2, "viewBox": [0, 0, 120, 120])"));
    CharacterRenderer renderer({dir.path});
    EXPECT_FALSE(renderer.scene("Neko"));
    EXPECT_FALSE(renderer.scene("../good"));
    EXPECT_FALSE(renderer.scene("bad"));
    dir.write("bad", doc("{}"));
    EXPECT_FALSE(renderer.scene("bad"));  // remembered for the process
    ASSERT_TRUE(renderer.scene("good"));
    EXPECT_EQ(renderer.loopPeriod("good", SessionActivity::idle), std::optional<double>(6.0));
    EXPECT_EQ(renderer.loopPeriod("good", SessionActivity::tool), std::nullopt);
    EXPECT_EQ(renderer.loopPeriod("good", SessionActivity::done), std::optional<double>(0.0));
    EXPECT_EQ(renderer.loopPeriod("good", SessionActivity::thinking), std::nullopt);
    EXPECT_NE(CharacterRenderer::phaseOffset("a"), CharacterRenderer::phaseOffset("b"));
    EXPECT_LT(CharacterRenderer::phaseOffset("session"), 10.0);

    // Drawing: the slot colour fills the square; a missing state and `empty` draw nothing.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 118, 118);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    CharacterRamp ramp{0, 0, 0x336699, 0, 0, 0};
    auto pixel = [&](int x, int y) {
        cairo_surface_flush(surface);
        auto* data = cairo_image_surface_get_data(surface);
        return *reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4) & 0xFFFFFF;
    };
    renderer.draw("good", SessionActivity::thinking, ramp, cr, RectF{0, 0, 118, 118}, {}, 0, "", std::nullopt);
    renderer.draw("good", SessionActivity::empty, ramp, cr, RectF{0, 0, 118, 118}, {}, 0, "", std::nullopt);
    EXPECT_EQ(pixel(60, 60), 0u);
    renderer.draw("good", SessionActivity::done, ramp, cr, RectF{0, 0, 118, 60}, {}, 0, "", std::nullopt);
    EXPECT_EQ(pixel(30, 30), 0x336699u);
    EXPECT_EQ(pixel(90, 30), 0u);  // the square is 60 wide at the rectangle's origin
    EXPECT_EQ(pixel(30, 90), 0u);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(CharacterRenderer, OpacityLayerFadesFillAndStrokeAsOne) {
    auto r = parseCharacterScene(std::string_view(doc(
        R"({"idle": {"nodes": [{"type": "shape", "opacity": 0.5, "path": "M20 20 L100 20 L100 100 L20 100 Z", "fill": {"kind": "literal", "hex": "#FFFFFF"}, "stroke": {"paint": {"kind": "literal", "hex": "#FFFFFF"}, "width": 10, "cap": "butt", "join": "miter"}}]}})")));
    ASSERT_TRUE(r);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 120);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    drawSceneNode(*r->state("idle")->nodes[0], cr, CharacterRamp{}, std::nullopt, 0, 0);
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    auto red = [&](int x, int y) { return data[y * stride + x * 4 + 2]; };
    EXPECT_NEAR(red(60, 60), 128, 2);   // fill only
    EXPECT_NEAR(red(60, 19), 128, 2);   // where the stroke overlaps nothing
    EXPECT_NEAR(red(60, 21), 128, 2);   // where the stroke overlaps the fill: no brighter band
    EXPECT_EQ(red(5, 5), 0);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(CharacterRenderer, FixedInkAndTileSquare) {
    CharacterFolder dir;
    dir.write("box", doc(R"({"idle": {"nodes": [{"type": "shape", "path": "M10 20 L30 20 L30 50 L10 50 Z", "fill": {"kind": "slot", "slot": "mid"}, "animation": )" +
                         anim(frames({kf(0, R"([{"op": "translate", "v": [0, 0]}])"), kf(1, R"([{"op": "translate", "v": [40, 0]}])")}),
                              R"({"type": "cubic-bezier", "x1": 0, "y1": 0, "x2": 1, "y2": 1})") +
                         R"(}]}, "done": {"nodes": [{"type": "shape", "path": "M0 0 L120 0 L120 120 Z", "fill": {"kind": "slot", "slot": "mid", "alpha": 0.01}}]}})"));
    CharacterRenderer renderer({dir.path});
    auto ink = renderer.fixedInk("box");
    ASSERT_TRUE(ink);
    // Sampled at 0, 0.125 … 1.875 s of a 2 s loop: the box slides up to 40 × 15 / 16 = 37.5 units right.
    EXPECT_EQ(ink->x, 10);
    EXPECT_EQ(ink->y, 20);
    EXPECT_EQ(ink->height, 30);
    EXPECT_NEAR(ink->width, 20 + 37.5, 1);
    EXPECT_FALSE(renderer.fixedInk("Box"));

    // A 192 × 177 tile: the 177 square stands on the bottom edge at x 7.5.
    dir.write("full", doc(R"({"idle": {"nodes": [{"type": "shape", "path": "M0 0 L120 0 L120 120 L0 120 Z", "fill": {"kind": "slot", "slot": "mid"}}]}})"));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 192, 177);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    renderer.drawTile("full", SessionActivity::idle, CharacterRamp{0, 0, 0xFFFFFF, 0, 0, 0}, cr, 192, 177, {}, 0, "", std::nullopt);
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    auto red = [&](int x, int y) { return data[y * stride + x * 4 + 2]; };
    EXPECT_EQ(red(4, 100), 0);
    EXPECT_EQ(red(10, 100), 255);
    EXPECT_EQ(red(183, 100), 255);
    EXPECT_EQ(red(187, 100), 0);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
