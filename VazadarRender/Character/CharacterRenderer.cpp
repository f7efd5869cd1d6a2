#include "VazadarRender/Character/CharacterRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "VazadarRender/Character/TextKeepOut.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace {

// Scene documents are small; anything larger is not read.
constexpr size_t sceneFileLimit = 4 << 20;

void collectMilliseconds(const SceneNode& node, std::vector<int64_t>& out) {
    if (node.animation) {
        double d = node.animation->duration;
        int64_t m = 60001;
        if (std::isfinite(d) && d > 0) {
            double r = std::round(d * 1000.0);
            m = r > 60000 ? 60001 : r < 1 ? 1 : static_cast<int64_t>(r);
        }
        out.push_back(m);
    }
    for (const auto& c : node.children) collectMilliseconds(*c, out);
}

}  // namespace

CharacterRenderer::CharacterRenderer(std::vector<std::filesystem::path> resourceFolders)
    : folders_(std::move(resourceFolders)) {}

CharacterRenderer& CharacterRenderer::shared() {
    static CharacterRenderer renderer([] {
        std::vector<std::filesystem::path> folders;
        ResourceLocations where = ResourceLocations::process();
        if (where.mainResources) folders.push_back(*where.mainResources);
        if (auto bundle = PhoneRenderResourceBundle::bundle(where)) folders.push_back(*bundle);
        return folders;
    }());
    return renderer;
}

bool CharacterRenderer::acceptsName(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::shared_ptr<const CharacterScene> CharacterRenderer::scene(std::string_view name) {
    if (!acceptsName(name)) return nullptr;
    std::string key(name);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (auto it = scenes_.find(key); it != scenes_.end()) return it->second;
        if (missing_.count(key)) return nullptr;
    }
    std::optional<std::string> bytes;
    for (const auto& folder : folders_) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        ReadOptions options;
        options.maxBytes = sceneFileLimit;
        auto read = readRegularFile(folder / "Characters" / (key + ".json"), options);
        if (read) {
            bytes = std::move(*read);
            break;
        }
    }
    std::shared_ptr<const CharacterScene> compiled;
    if (bytes) {
        auto parsed = parseCharacterScene(std::string_view(*bytes));
        if (parsed) compiled = std::make_shared<const CharacterScene>(std::move(*parsed));
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (compiled) scenes_[key] = compiled;
    else missing_.insert(key);
    return compiled;
}

std::optional<SceneRect> CharacterRenderer::sceneBounds(std::string_view name) {
    auto sc = scene(name);
    if (!sc) return std::nullopt;
    return sc->bounds;
}

std::optional<SceneRect> CharacterRenderer::stateBounds(std::string_view name, SessionActivity activity) {
    if (activity == SessionActivity::empty) return std::nullopt;
    auto sc = scene(name);
    if (!sc) return std::nullopt;
    const CharacterSceneState* st = sc->state(toString(activity));
    if (!st) return std::nullopt;
    return st->bounds;
}

void CharacterRenderer::quietBehindText(uint8_t* pixels, int stride, int pixelSide, const std::vector<RectF>& textRects,
                                        const SceneRect& sceneBounds) {
    vazadar::quietBehindText(pixels, stride, pixelSide, textRects, sceneBounds);
}

std::optional<CharacterRamp> characterRamp(const OrbPalette& palette, SessionActivity activity) {
    auto ramp = palette.ramps.find(activity);
    auto accent = palette.accent.find(activity);
    if (ramp == palette.ramps.end() || ramp->second.size() < 4 || accent == palette.accent.end()) return std::nullopt;
    const auto& c = ramp->second;
    return CharacterRamp{c[0], c[1], c[2], c[3], c.size() >= 5 ? c[4] : c[3], accent->second};
}

std::optional<double> CharacterRenderer::loopPeriod(std::string_view name, SessionActivity activity) {
    if (activity == SessionActivity::empty) return std::nullopt;
    auto sc = scene(name);
    if (!sc) return std::nullopt;
    const CharacterSceneState* st = sc->state(toString(activity));
    if (!st) return std::nullopt;
    std::vector<int64_t> ms;
    for (const auto& n : st->nodes) collectMilliseconds(*n, ms);
    if (ms.empty()) return 0.0;
    int64_t L = 1;
    for (int64_t m : ms) {
        L = std::lcm(L, m);
        if (L > 60000) return std::nullopt;
    }
    return static_cast<double>(L) / 1000.0;
}

void CharacterRenderer::drawTile(std::string_view name, SessionActivity activity, const CharacterRamp& ramp,
                                 cairo_t* target, double width, double height, const std::vector<RectF>& textRects,
                                 double time, std::string_view seed, std::optional<double> clockPhaseSeconds) {
    double side = std::min(width, height);
    if (!(side > 0)) return;
    draw(name, activity, ramp, target, RectF{(width - side) / 2, height - side, side, side}, textRects, time, seed,
         clockPhaseSeconds);
}

std::optional<SceneRect> CharacterRenderer::fixedInk(std::string_view name) {
    if (!acceptsName(name)) return std::nullopt;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (auto it = fixedInkCache_.find(std::string(name)); it != fixedInkCache_.end()) return it->second;
    }
    auto sc = scene(name);
    if (!sc) return std::nullopt;
    SceneRect ink;
    cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 120);
    if (cairo_surface_status(bitmap) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(bitmap);
        return std::nullopt;
    }
    for (SessionActivity activity : sessionActivityAllCases) {
        if (activity == SessionActivity::empty) continue;
        const CharacterSceneState* st = sc->state(toString(activity));
        if (!st) continue;
        auto period = loopPeriod(name, activity);
        int samples = period && *period > 0 ? 16 : 1;
        for (int i = 0; i < samples; ++i) {
            double time = samples > 1 ? *period * i / samples : 0.0;
            cairo_t* cr = cairo_create(bitmap);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            for (const auto& node : st->nodes) drawSceneNode(*node, cr, CharacterRamp{}, std::nullopt, time, 0);
            cairo_destroy(cr);
            cairo_surface_flush(bitmap);
            const uint8_t* data = cairo_image_surface_get_data(bitmap);
            int stride = cairo_image_surface_get_stride(bitmap);
            int x0 = 120, y0 = 120, x1 = -1, y1 = -1;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 120; ++x)
                    if (data[y * stride + x * 4 + 3] >= 8) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
            if (x1 >= 0)
                ink = ink.united(SceneRect{double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1), false});
        }
    }
    cairo_surface_destroy(bitmap);
    if (ink.null) return std::nullopt;
    std::lock_guard<std::mutex> guard(lock_);
    fixedInkCache_[std::string(name)] = ink;
    return ink;
}

double CharacterRenderer::phaseOffset(std::string_view seed) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : seed) {
        h ^= static_cast<uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    return static_cast<double>(h % 10000) / 1000.0;
}

void CharacterRenderer::draw(std::string_view name, SessionActivity activity, const CharacterRamp& ramp,
                             cairo_t* target, const RectF& rect, const std::vector<RectF>& textRects, double time,
                             std::string_view seed, std::optional<double> clockPhaseSeconds) {
    if (!target || activity == SessionActivity::empty) return;
    auto sc = scene(name);
    if (!sc) return;
    const CharacterSceneState* st = sc->state(toString(activity));
    if (!st) return;
    double side = std::min(rect.width, rect.height);
    if (!(side > 0) || !std::isfinite(side)) return;
    double phase = 0;
    if (!seed.empty()) {
        phase = phaseOffset(seed);
        time += phase;
    }
    cairo_matrix_t ctm;
    cairo_get_matrix(target, &ctm);
    double s = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.yx * ctm.xy));
    double pxd = std::round(side * std::max(std::isfinite(s) ? s : 1.0, 0.01));
    if (!(pxd >= 1)) pxd = 1;
    if (pxd > 8192) return;
    int px = static_cast<int>(pxd);
    cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    if (cairo_surface_status(bitmap) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(bitmap);
        return;
    }
    // Scenes are immutable and every surface here is this call's or the caller's own, so
    // workers draw characters side by side.
    cairo_t* cr = cairo_create(bitmap);
    cairo_scale(cr, px / 120.0, px / 120.0);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (const auto& node : st->nodes) drawSceneNode(*node, cr, ramp, clockPhaseSeconds, time, phase);
    cairo_destroy(cr);
    cairo_surface_flush(bitmap);
    if (!textRects.empty()) {
        std::vector<RectF> sceneRects;
        for (const auto& r : textRects)
            sceneRects.push_back(RectF{(r.x - rect.x) * 120 / side, (r.y - rect.y) * 120 / side, r.width * 120 / side,
                                       r.height * 120 / side});
        quietBehindText(cairo_image_surface_get_data(bitmap), cairo_image_surface_get_stride(bitmap), px, sceneRects,
                        sc->bounds);
        cairo_surface_mark_dirty(bitmap);
    }
    double x0 = rect.x, y0 = rect.y, x1 = rect.x + side, y1 = rect.y + side;
    cairo_user_to_device(target, &x0, &y0);
    cairo_user_to_device(target, &x1, &y1);
    double ox = std::min(x0, x1), oy = std::min(y0, y1);
    cairo_save(target);
    cairo_identity_matrix(target);
    cairo_set_source_surface(target, bitmap, ox, oy);
    cairo_pattern_set_filter(cairo_get_source(target), CAIRO_FILTER_NEAREST);
    cairo_rectangle(target, ox, oy, px, px);
    cairo_fill(target);
    cairo_restore(target);
    cairo_surface_flush(cairo_get_target(target));
    cairo_surface_destroy(bitmap);
}

}  // namespace vazadar
