#include "Vazadar/VazadarApp/DetailTiles/FocusViewPass.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Vazadar/VazadarApp/DetailTiles/FocusCacheKey.hpp"
#include "Vazadar/VazadarApp/DetailTiles/FocusViewShapes.hpp"
#include "Vazadar/VazadarApp/Focus/DetailTileTextBuilder.hpp"
#include "VazadarRender/Keys/FocusWash.hpp"

namespace vazadar {

namespace {

// A tile of the text drawn over a stretched background picture.
TileImage textOver(DetailTileRenderer& renderer, const DetailTileText& text, const TileImage& background, int width,
                   int height, TileLook look, uint32_t fallback) {
    TileImage tile = makeTileImage(CAIRO_FORMAT_RGB24, width, height);
    if (!tile) return nullptr;
    cairo_t* cr = cairo_create(tile.get());
    fillTileOpaque(cr, fallback, width, height);
    if (background) paintStretched(cr, background, 0, 0, width, height, CAIRO_FILTER_GOOD);
    renderer.drawText(text, TileTravelDecoration{}, width, height, cr, look);
    cairo_destroy(cr);
    cairo_surface_flush(tile.get());
    return tile;
}

std::vector<uint8_t> bytesOf(const std::string& key) { return {key.begin(), key.end()}; }

}  // namespace

FocusViewPass::FocusViewPass(std::function<int64_t()> fontRegistrationVersion)
    : focusRenderer_(std::move(fontRegistrationVersion)) {}

void FocusViewPass::setTypeface(std::optional<TypefacePreset> typeface) {
    focusRenderer_.setTypeface(typeface);
    splitRenderer_.setTypeface(typeface);
}

TileImage FocusViewPass::roundCorners(const TileImage& picture, int64_t radius) {
    if (!picture || radius <= 0) return picture;
    const int w = cairo_image_surface_get_width(picture.get()), h = cairo_image_surface_get_height(picture.get());
    TileImage out = FocusTileRenderer::makeContext(w, h, 0x000000);
    if (!out) return picture;
    const double r = std::min({double(radius), w / 2.0, h / 2.0});
    cairo_t* cr = cairo_create(out.get());
    cairo_new_sub_path(cr);
    cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    cairo_set_source_surface(cr, picture.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out.get());
    return out;
}

FocusViewPass::Tiles FocusViewPass::render(const Context& context, const DetailTileJob& job, const PadFocus& focus,
                                           const PadFocusGeometry& geometry, const std::string& surface,
                                           int64_t tileWidth, int64_t tileHeight,
                                           const std::optional<std::set<int64_t>>& only) {
    const Date now{job.labelTime.value_or(job.time)};
    transcripts_.observeSessions(job.plan.layout);
    const auto session = FocusContent::firstSession(job.plan.layout);
    if (!session) return {};
    const FocusTranscripts::Log* log = nullptr;
    if (auto found = transcripts_.logs.find(session->uid()); found != transcripts_.logs.end()) log = &found->second;
    const auto content = FocusContent::make(job.plan.layout, focus, now, log, job.hub);
    if (!content) return {};

    focusRenderer_.setAppearance(job.appearance);
    const double s = std::min(double(tileHeight) / 254, double(tileWidth) / 342);
    const double minSize = 24 * s, maxSize = 44 * s;
    const DetailTileText empty = DetailTileTextBuilder::make(KeyContent::empty(), now);
    Tiles result;
    if (geometry.regions.empty()) return result;

    const double clock = job.time;
    const bool motionOff = job.still ? *job.still : context.reduceMotion.enabled(clock);
    const bool washCalm = motionOff || !FocusWash::activeStates().contains(session->activity);
    const int64_t washPhase = FocusWash::washFrame(washCalm, clock);
    const bool driftCalm = motionOff || !FocusWash::isDrifting(job.hub, *session);
    const int64_t driftPhase = FocusWash::driftFrame(driftCalm, clock);
    const TileLook look = surface.starts_with("phone:") ? TileLook::phone : TileLook::keypad;
    const OrbPalette palette = focusRenderer_.palettes().orbPalette(session->agent);
    context.renderer.setAppearance(job.appearance);
    splitRenderer_.appearance = job.appearance;

    auto faceFor = [&](const PadFocusRegion& region) {
        if (auto found = content->faces.find(region.key); found != content->faces.end()) return found->second;
        FocusContent::Face face;
        face.role = region.role;
        return face;
    };

    for (const auto& region : geometry.regions) {
        if (only && !only->contains(region.key)) continue;
        const int w = int(region.width), h = int(region.height);
        DetailTileText text = empty;
        std::optional<std::string> logo;
        std::string key;
        std::function<TileImage()> draw;
        const bool button = region.role == PadFocus::Role::deny || region.role == PadFocus::Role::allow ||
                            region.role == PadFocus::Role::option || region.role == PadFocus::Role::send;
        if (!geometry.isSplit) {
            if (region.role == PadFocus::Role::header) {
                text = content->header;
                logo = context.renderer.pictureKey(text);
                auto wash = focusRenderer_.wash().wash(session->agent, session->activity, washPhase, w, h);
                key = FocusCacheKey("focus-wash").add(washPhase).add(std::string_view(wash.second)).text();
                draw = [&, wash, text] {
                    return textOver(context.renderer, text, wash.first, w, h, look, palette.bg);
                };
            } else if (region.role == PadFocus::Role::text) {
                key = content->textKey();
                draw = [&] {
                    std::vector<FocusTileLine> lines = content->transcript;
                    if (lines.empty())
                        lines.push_back({content->body, false, false, session->pendingApproval.has_value()});
                    const bool bottom = content->heading.empty() && !session->pendingApproval &&
                                        !session->pendingQuestion;
                    return focusRenderer_.renderTranscriptTile(*content, lines, bottom, session->agent, w, h, minSize,
                                                               maxSize, surface);
                };
            } else if (region.role == PadFocus::Role::exit) {
                text = content->exit;
                auto drift = focusRenderer_.wash().drift(text.agent, text.activity, driftPhase);
                key = FocusCacheKey("focus-exit-calm")
                          .add(driftPhase)
                          .add(std::string_view(drift.second))
                          .add(job.appearance.textHidden)
                          .text();
                Hasher hasher;
                hasher.combine(job.hub);
                const uint64_t hubHash = hasher.finalize();
                key.append(reinterpret_cast<const char*>(&hubHash), sizeof hubHash);
                draw = [&, drift, text] {
                    DetailTileText base = empty;
                    base.agent = text.agent;
                    TileImage backdrop = textOver(context.renderer, base, drift.first, w, h, look, palette.bg);
                    if (!backdrop) return TileImage();
                    const std::string label = surface.starts_with("layout:") ? "Back to sessions" : text.exitLine;
                    return context.hub.focusFrame(job.hub, backdrop, drift.second, job.appearance, w, h, label).image;
                };
            } else if (button) {
                const FocusContent::Face face = faceFor(region);
                key = FocusCacheKey("focus-button").add(face).text();
                draw = [&, face] { return faces_.renderFace(face, session->agent, w, h); };
            } else {
                continue;
            }
        } else {
            const double scale = geometry.splitScale;
            if (region.role == PadFocus::Role::header) {
                auto wash = focusRenderer_.wash().wash(session->agent, session->activity, washPhase, w, h);
                const int64_t frame = int64_t(std::floor(clock * 30));
                const int64_t pixels = int64_t(std::min(double(h), scale * 44));
                TileImage orb = splitOrb_.image(*session, job.appearance, pixels, clock);
                key = FocusCacheKey("focus-split-header")
                          .add(content->splitHeader)
                          .add(washPhase)
                          .add(std::string_view(wash.second))
                          .add(frame)
                          .add(toString(job.appearance.keypadThemeFor(session->agent)))
                          .add(bool(orb))
                          .add(job.appearance.textHidden)
                          .text();
                draw = [&, wash, orb, scale] {
                    return splitRenderer_.header(content->splitHeader, w, h, scale, wash.first, clock, orb,
                                                 job.demoClock);
                };
            } else if (region.role == PadFocus::Role::text) {
                key = FocusCacheKey("focus-split-request")
                          .add(content->splitRequest)
                          .add(job.appearance.textHidden)
                          .text();
                draw = [&, scale] { return splitRenderer_.request(content->splitRequest, w, h, scale, 0); };
            } else if (region.role == PadFocus::Role::exit) {
                key = FocusCacheKey("focus-split-back").add(job.appearance.textHidden).text();
                draw = [&, scale] { return splitRenderer_.back(session->agent, w, h, scale); };
            } else if (button) {
                const SplitTargetContent target = FocusViewShapes::splitTarget(faceFor(region));
                key = FocusCacheKey("focus-split-target").add(target).text();
                draw = [&, target, scale] { return splitRenderer_.target(target, session->agent, w, h, scale); };
            } else {
                continue;
            }
        }

        const std::vector<uint8_t> picture = bytesOf(key);
        Tiles& table = context.last[surface];
        if (auto old = table.find(region.key); old != table.end() && old->second.text == text &&
                                               old->second.logo == logo && old->second.picture == picture &&
                                               old->second.image &&
                                               cairo_image_surface_get_width(old->second.image.get()) == w &&
                                               cairo_image_surface_get_height(old->second.image.get()) == h) {
            result.emplace(region.key, old->second);
            continue;
        }
        TileImage image = w >= 1 && h >= 1 ? draw() : nullptr;
        if (!image) continue;
        image = roundCorners(image, geometry.cornerRadius);
        if (!image) continue;
        ++context.composites;
        DetailTileLast entry{text, logo, picture, std::move(image), nullptr, false};
        table[region.key] = entry;
        result.emplace(region.key, std::move(entry));
    }
    return result;
}

}  // namespace vazadar
