#include "Vazadar/VazadarApp/DetailTiles/DetailTileRenderWorker.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Vazadar/VazadarApp/DetailTiles/DetailTileSurfaceKey.hpp"
#include "Vazadar/VazadarApp/DetailTiles/FocusViewShapes.hpp"
#include "Vazadar/VazadarApp/Focus/DetailTileTextBuilder.hpp"
#include "Vazadar/VazadarApp/Focus/PadFocusBuilder.hpp"
#include "Vazadar/VazadarApp/Focus/TileJPEG.hpp"
#include "VazadarContracts/Pad/TileFrames.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

struct DetailTileRenderWorker::Shared {
    mutable std::mutex lock;
    std::optional<DetailTileJob> pending;
    bool running = false;
    uint64_t generation = 0;
    std::optional<PopoverLayoutDescriptor> popoverLayout;
    std::optional<PopoverSize> popoverSize;
    std::unordered_set<PadTileLayout> phoneLayouts;
    ImageKeys phoneImageKeys;
    std::optional<TypefacePreset> typeface;
    PaneCallback onPane;
    bool paneStateOnly = false;
    Callbacks callbacks;
};

struct DetailTileRenderWorker::Snapshot {
    std::optional<PopoverSize> popoverSize;
    std::unordered_set<PadTileLayout> phoneLayouts;
    ImageKeys phoneImageKeys;
    std::optional<PopoverLayoutDescriptor> popoverLayout;
    Callbacks callbacks;
};

namespace {

TileImage tileImage(const PadImageRef& image) {
    if (!image || !image->surface()) return nullptr;
    return adoptTileImage(cairo_surface_reference(image->surface()));
}

PadImageRef padImage(const TileImage& image) {
    if (!image) return nullptr;
    return PadImage::adopt(cairo_surface_reference(image.get()));
}

// A copy of the picture's pixel rows.
std::optional<std::vector<uint8_t>> pixelBytes(const TileImage& image) {
    if (!image || cairo_surface_get_type(image.get()) != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
    cairo_surface_flush(image.get());
    const unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    const int height = cairo_image_surface_get_height(image.get());
    if (!data || stride <= 0 || height <= 0) return std::nullopt;
    return std::vector<uint8_t>(data, data + size_t(stride) * size_t(height));
}

bool hasSize(const TileImage& image, int64_t width, int64_t height) {
    return image && cairo_image_surface_get_width(image.get()) == width &&
           cairo_image_surface_get_height(image.get()) == height;
}

TileSurfaceGrid surfaceGrid(const std::array<TileFrame, 9>& frames) {
    TileSurfaceGrid grid;
    for (const auto& f : frames) grid.frames.push_back({f.x, f.y, f.width, f.height});
    return grid;
}

// The orb size of a tile: the shorter whole side × 56 / 118.
double orbOutset(TileSize size) {
    return std::min(std::trunc(size.width), std::trunc(size.height)) * 56.0 / 118.0;
}

std::map<int64_t, TileImage> tileImages(const std::map<int64_t, PadImageRef>& images) {
    std::map<int64_t, TileImage> out;
    for (const auto& [key, image] : images)
        if (auto tile = tileImage(image)) out[key] = std::move(tile);
    return out;
}

DetailTileRenderWorker::Images imagesOf(const DetailTileRenderWorker::Tiles& tiles) {
    DetailTileRenderWorker::Images images;
    for (const auto& [key, entry] : tiles)
        if (auto image = padImage(entry.image)) images[key] = std::move(image);
    return images;
}

}  // namespace

DetailTileRenderWorker::DetailTileRenderWorker(std::shared_ptr<MainQueue> main,
                                               std::function<int64_t()> fontRegistrationVersion,
                                               std::string labelPrefix, std::function<bool()> reduceMotion)
    : main_(std::move(main)),
      shared_(std::make_shared<Shared>()),
      queue_(labelPrefix + ".detail-tiles"),
      renderer_(std::nullopt, fontRegistrationVersion ? fontRegistrationVersion
                                                      : std::function<int64_t()>([] { return int64_t{0}; })),
      reduceMotion_(std::move(reduceMotion)),
      focusPass_(fontRegistrationVersion) {
    panelHubRenderer_.legacyHubLayout = true;
    panelHubRenderer_.monoText = true;
}

DetailTileRenderWorker::~DetailTileRenderWorker() {
    {
        std::lock_guard guard(shared_->lock);
        shared_->pending.reset();
    }
    queue_.sync([] {});
}

void DetailTileRenderWorker::setCallbacks(Callbacks callbacks) {
    std::lock_guard guard(shared_->lock);
    shared_->callbacks = std::move(callbacks);
}

void DetailTileRenderWorker::setPopoverLayout(std::optional<PopoverLayoutDescriptor> layout) {
    std::lock_guard guard(shared_->lock);
    shared_->popoverLayout = layout;
    ++shared_->generation;
}

void DetailTileRenderWorker::setPopoverSize(std::optional<PopoverSize> size) {
    std::lock_guard guard(shared_->lock);
    shared_->popoverSize = size;
}

void DetailTileRenderWorker::setPhoneLayouts(std::unordered_set<PadTileLayout> layouts) {
    std::lock_guard guard(shared_->lock);
    shared_->phoneLayouts = std::move(layouts);
    ++shared_->generation;
}

void DetailTileRenderWorker::setPhoneImageKeys(ImageKeys keys) {
    std::lock_guard guard(shared_->lock);
    shared_->phoneImageKeys = std::move(keys);
    ++shared_->generation;
}

void DetailTileRenderWorker::setDesktopMobileTypeface(std::optional<TypefacePreset> typeface) {
    std::lock_guard guard(shared_->lock);
    shared_->typeface = typeface;
    ++shared_->generation;
}

void DetailTileRenderWorker::setPaneOutput(PaneCallback onPane) {
    std::lock_guard guard(shared_->lock);
    shared_->onPane = std::move(onPane);
}

void DetailTileRenderWorker::setPaneEncodeOnStateChangeOnly(bool stateOnly) {
    std::lock_guard guard(shared_->lock);
    shared_->paneStateOnly = stateOnly;
}

uint64_t DetailTileRenderWorker::generation() const {
    std::lock_guard guard(shared_->lock);
    return shared_->generation;
}

std::optional<PopoverLayoutDescriptor> DetailTileRenderWorker::popoverLayout() const {
    std::lock_guard guard(shared_->lock);
    return shared_->popoverLayout;
}

std::optional<PopoverSize> DetailTileRenderWorker::popoverSize() const {
    std::lock_guard guard(shared_->lock);
    return shared_->popoverSize;
}

DetailTileWorker::ImageKeys DetailTileRenderWorker::phoneImageKeys() const {
    std::lock_guard guard(shared_->lock);
    return shared_->phoneImageKeys;
}

bool DetailTileRenderWorker::needsKeyImages() const {
    std::lock_guard guard(shared_->lock);
    return hasPhoneDemand(*shared_);
}

bool DetailTileRenderWorker::hasPhoneDemand(const Shared& shared) {
    for (const auto& layout : shared.phoneLayouts) {
        auto keys = shared.phoneImageKeys.find(layout);
        if (keys == shared.phoneImageKeys.end() || !keys->second.empty()) return true;
    }
    return false;
}

void DetailTileRenderWorker::submit(DetailTileJob job) {
    bool schedule = false;
    {
        std::lock_guard guard(shared_->lock);
        if (!shared_->popoverLayout && !shared_->popoverSize && !hasPhoneDemand(*shared_)) return;
        shared_->pending = std::move(job);
        if (!shared_->running) schedule = shared_->running = true;
    }
    if (schedule) queue_.async([this] { drain(); });
}

DetailTileRenderWorker::Counts DetailTileRenderWorker::counts() {
    return queue_.sync([this] { return counts_; });
}

void DetailTileRenderWorker::drain() {
    VAZADAR_DCHECK_ON(queue_);
    for (;;) {
        std::optional<DetailTileJob> job;
        Snapshot snapshot;
        {
            std::lock_guard guard(shared_->lock);
            if (!shared_->pending) {
                shared_->running = false;
                return;
            }
            job = std::move(shared_->pending);
            shared_->pending.reset();
            snapshot = {shared_->popoverSize, shared_->phoneLayouts, shared_->phoneImageKeys, shared_->popoverLayout,
                        shared_->callbacks};
        }
        process(*job, snapshot);
    }
}

void DetailTileRenderWorker::process(const DetailTileJob& job, const Snapshot& snapshot) {
    VAZADAR_DCHECK_ON(queue_);
    applyLook(job.appearance);

    std::set<std::string> surfaces;
    for (const auto& layout : snapshot.phoneLayouts) surfaces.insert(DetailTileSurfaceKey::phone(layout));
    std::optional<std::pair<int64_t, int64_t>> grid;
    if (snapshot.popoverSize) {
        grid = std::pair{int64_t(std::lround(std::max(snapshot.popoverSize->width, 0.0))),
                         int64_t(std::lround(std::max(snapshot.popoverSize->height, 0.0)))};
        surfaces.insert(DetailTileSurfaceKey::popover(grid->first, grid->second));
    }
    if (snapshot.popoverLayout)
        surfaces.insert(
            DetailTileSurfaceKey::layout(snapshot.popoverLayout->formFactor, snapshot.popoverLayout->backingScale));
    std::erase_if(last_, [&](const auto& entry) { return !surfaces.contains(entry.first); });

    const auto focus = PadFocusBuilder::make(job.plan.layout);
    focusPass_.transcripts().observeSessions(job.plan.layout);
    if (focus) travels_.clear();
    else std::erase_if(travels_, [&](const auto& entry) { return !surfaces.contains(entry.first); });

    if (!snapshot.popoverLayout && grid && snapshot.callbacks.onPopover) {
        const auto [w, h] = *grid;
        const std::string surface = DetailTileSurfaceKey::popover(w, h);
        Tiles tiles = focus ? renderFocusView(job, *focus, FocusViewShapes::keypadGeometry(*focus, w, h), surface, w,
                                              h, std::nullopt)
                            : renderTiles(job, surface, gridTileFrames(double(w), double(h)), std::nullopt,
                                          TileLook::keypad, [w, h](int64_t) { return std::pair{w, h}; });
        main_->post([onPopover = snapshot.callbacks.onPopover, plan = job.plan, images = imagesOf(tiles)] {
            onPopover(plan, images);
        });
    }

    if (snapshot.popoverLayout) {
        PaneCallback onPane;
        {
            std::lock_guard guard(shared_->lock);
            onPane = shared_->onPane;
        }
        if (snapshot.callbacks.onPopoverLayout || onPane) {
            const PopoverLayoutDescriptor layout = *snapshot.popoverLayout;
            LayoutPass pass = renderPopoverLayout(job, layout.formFactor, layout.generation, TileLook::keypad,
                                                  layout.backingScale);
            if (auto onLayout = snapshot.callbacks.onPopoverLayout) {
                std::weak_ptr<Shared> weak = shared_;
                main_->post([weak, onLayout, layout, plan = job.plan, images = imagesOf(pass.tiles)] {
                    auto shared = weak.lock();
                    if (!shared) return;
                    {
                        std::lock_guard guard(shared->lock);
                        if (!(shared->popoverLayout == layout)) return;
                    }
                    onLayout(plan, layout, images);
                });
            }
            publishPane(job, layout, pass);
        }
    }

    for (const auto& layout : snapshot.phoneLayouts) {
        std::optional<std::set<int64_t>> only;
        if (auto keys = snapshot.phoneImageKeys.find(layout); keys != snapshot.phoneImageKeys.end()) {
            if (keys->second.empty()) continue;
            only = keys->second;
        }
        renderPhone(job, layout, focus, only, snapshot.callbacks.onPhone);
    }
}

void DetailTileRenderWorker::renderPhone(const DetailTileJob& job, const PadTileLayout& layout,
                                         const std::optional<PadFocus>& focus,
                                         const std::optional<std::set<int64_t>>& only, const PhoneCallback& onPhone) {
    const std::string surface = DetailTileSurfaceKey::phone(layout);
    JPEGTiles list;
    Tiles tiles;
    std::optional<PadFocusGeometry> geometry;
    if (focus) geometry = PadFocusGeometry::make(*focus, layout);
    if (geometry) {
        tiles = renderFocusView(job, *focus, *geometry, surface, layout.tileWidth(), layout.tileHeight(), only);
        std::optional<AgentKind> agent;
        if (auto session = FocusContent::firstSession(job.plan.layout)) agent = session->agent;
        for (int64_t key = 0; key < 9; ++key) {
            if (geometry->region(key) || (only && !only->contains(key))) continue;
            if (auto jpeg = focusPass_.focusRenderer().placeholder(agent)) list.emplace_back(key, std::move(*jpeg));
        }
    } else {
        tiles = renderTiles(job, surface, tileFrames(layout), only, TileLook::phone,
                            [&layout](int64_t key) { return layout.tileSize(key); });
    }
    for (auto& [key, entry] : tiles)
        if (auto jpeg = tileJPEG(surface, key, entry)) list.emplace_back(key, std::move(*jpeg));
    if (list.empty() || !onPhone) return;
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    onPhone(layout, job.plan, job.layoutIdentity, list, job.stamp);
}

DetailTileRenderWorker::Tiles DetailTileRenderWorker::renderFocusView(const DetailTileJob& job, const PadFocus& focus,
                                                                      const PadFocusGeometry& geometry,
                                                                      const std::string& surface, int64_t tileWidth,
                                                                      int64_t tileHeight,
                                                                      const std::optional<std::set<int64_t>>& only) {
    VAZADAR_DCHECK_ON(queue_);
    const FocusViewPass::Context context{renderer_, hubRenderer_, reduceMotion_, last_, counts_.composites};
    return focusPass_.render(context, job, focus, geometry, surface, tileWidth, tileHeight, only);
}

std::optional<std::vector<uint8_t>> DetailTileRenderWorker::tileJPEG(const std::string& surface, int64_t key,
                                                                     DetailTileLast& entry) {
    if (entry.jpeg) return *entry.jpeg;
    auto jpeg = encodeTileJPEG(entry.image.get());
    ++counts_.encodes;
    if (!jpeg) return std::nullopt;
    entry.jpeg = std::make_shared<const std::vector<uint8_t>>(*jpeg);
    if (auto table = last_.find(surface); table != last_.end())
        if (auto stored = table->second.find(key); stored != table->second.end() && stored->second.image == entry.image)
            stored->second.jpeg = entry.jpeg;
    return jpeg;
}

void DetailTileRenderWorker::applyLook(const Appearance& appearance) {
    VAZADAR_DCHECK_ON(queue_);
    std::optional<TypefacePreset> typeface;
    {
        std::lock_guard guard(shared_->lock);
        typeface = shared_->typeface;
    }
    if (lastAppliedTypeface_ != typeface) {
        lastAppliedTypeface_ = typeface;
        renderer_.setTypeface(typeface);
        focusPass_.setTypeface(typeface);
        hubRenderer_.setTypeface(typeface);
        panelHubRenderer_.setTypeface(typeface);
        last_.clear();
        lastFocusComposite_.reset();
    }
    if (lastAppearance_ == appearance) return;
    last_.clear();
    lastAppearance_ = appearance;
}

DetailTileRenderWorker::Images DetailTileRenderWorker::renderPopoverImages(const DetailTileJob& job,
                                                                           PopoverFormFactor formFactor,
                                                                           uint64_t generation, TileLook look,
                                                                           double scale) {
    return imagesOf(renderPopoverLayout(job, formFactor, generation, look, scale).tiles);
}

DetailTileRenderWorker::LayoutPass DetailTileRenderWorker::renderPopoverLayout(const DetailTileJob& job,
                                                                               PopoverFormFactor formFactor,
                                                                               uint64_t, TileLook look, double scale) {
    applyLook(job.appearance);
    LayoutPass pass;
    pass.surface = DetailTileSurfaceKey::layout(formFactor, scale);
    if (const auto focus = PadFocusBuilder::make(job.plan.layout)) {
        travels_.erase(pass.surface);
        const auto [w, h] = tilePixelSize(formFactor, 0, scale);
        pass.focus = FocusViewShapes::popoverGeometry(*focus, formFactor, scale);
        pass.tiles = renderFocusView(job, *focus, *pass.focus, pass.surface, w, h, std::nullopt);
        return pass;
    }
    pass.tiles = renderTiles(job, pass.surface, tileFrames(formFactor, scale), std::nullopt, look,
                             [formFactor, scale](int64_t key) { return tilePixelSize(formFactor, key, scale); });
    return pass;
}

DetailTileRenderWorker::Tiles DetailTileRenderWorker::renderTiles(
    const DetailTileJob& job, const std::string& surface, const std::array<TileFrame, 9>& frames,
    const std::optional<std::set<int64_t>>& only, TileLook look,
    const std::function<std::pair<int64_t, int64_t>(int64_t)>& sizeOf) {
    VAZADAR_DCHECK_ON(queue_);
    const Date now{job.labelTime.value_or(job.time)};
    TileTravels& travels = travels_[surface];
    const TileSurfaceGrid grid = surfaceGrid(frames);
    const auto& keys = job.plan.layout.keys;

    std::vector<DetailTileText> texts;
    texts.reserve(keys.size());
    for (const auto& content : keys) texts.push_back(DetailTileTextBuilder::make(content, now));
    const std::map<int64_t, TileImage> jobOrbs = tileImages(job.keyImages);
    const std::vector<DetailTileText> composed = travels.advance(job.plan.layout, texts, jobOrbs, grid, job.time);

    std::optional<std::pair<int64_t, DetailTileLast>> hubTile;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].is<KeyContent::Hub>()) continue;
        const int64_t index = int64_t(i);
        if ((!only || only->contains(index)) && i < composed.size()) {
            const auto [w, h] = sizeOf(index);
            hubTile = renderHubTile(job, surface, index, composed[i], w, h,
                                    look == TileLook::phone ? hubRenderer_ : panelHubRenderer_);
        }
        break;
    }

    renderer_.setAppearance(job.appearance);
    const std::map<int64_t, TileImage> orbs = travels.settled(jobOrbs);
    Tiles result;
    for (size_t i = 0; i < keys.size(); ++i) {
        const int64_t k = int64_t(i);
        if ((hubTile && hubTile->first == k) || (only && !only->contains(k)) || i >= composed.size()) continue;
        const DetailTileText& text = composed[i];
        const std::optional<std::string> logo = renderer_.pictureKey(text);
        const TileTravelDecoration decoration = travels.decoration(k, grid, orbOutset, job.time);
        std::optional<TilePicture> picture;
        if (auto orb = orbs.find(k); orb != orbs.end() && orb->second) picture = TilePicture::orb(orb->second);
        else if (auto key = job.keys.find(k); key != job.keys.end())
            if (auto image = tileImage(key->second)) picture = TilePicture::key(std::move(image));
        std::optional<std::vector<uint8_t>> bytes;
        if (picture) bytes = pixelBytes(picture->image);
        const auto [w, h] = sizeOf(k);

        Tiles& table = last_[surface];
        if (decoration.isEmpty()) {
            if (auto old = table.find(k); old != table.end() && !old->second.travelled && old->second.text == text &&
                                          old->second.logo == logo && old->second.picture == bytes &&
                                          hasSize(old->second.image, w, h)) {
                result.emplace(k, old->second);
                continue;
            }
        }
        if (w < 1 || h < 1 || w > tileImageLimit || h > tileImageLimit) continue;
        TileImage image = renderer_.render(text, picture, int(w), int(h), decoration, look, job.demoClock, job.time);
        if (!image) continue;
        ++counts_.composites;
        DetailTileLast entry{text, logo, std::move(bytes), std::move(image), nullptr, !decoration.isEmpty()};
        table[k] = entry;
        result.emplace(k, std::move(entry));
    }
    if (hubTile) result.insert_or_assign(hubTile->first, std::move(hubTile->second));
    return result;
}

std::optional<std::pair<int64_t, DetailTileLast>> DetailTileRenderWorker::renderHubTile(
    const DetailTileJob& job, const std::string& surface, int64_t index, const DetailTileText& text, int64_t width,
    int64_t height, HubStripRenderer& hub) {
    VAZADAR_DCHECK_ON(queue_);
    const bool still = job.still ? *job.still : reduceMotion_.enabled(job.time);
    HubStripRenderer::Frame frame = hub.frame(job.plan.layout, job.appearance.keypadTheme, job.appearance, job.time,
                                              width, height, still, job.demoClock);
    if (!frame.image) return std::nullopt;
    std::vector<uint8_t> picture(frame.key.begin(), frame.key.end());
    Tiles& table = last_[surface];
    if (auto old = table.find(index); old != table.end() && old->second.text == text && !old->second.logo &&
                                      old->second.picture == picture && hasSize(old->second.image, width, height))
        return std::pair{index, old->second};
    ++counts_.composites;
    DetailTileLast entry{text, std::nullopt, std::move(picture), std::move(frame.image), nullptr, false};
    table[index] = entry;
    return std::pair{index, std::move(entry)};
}

void DetailTileRenderWorker::publishPane(const DetailTileJob& job, const PopoverLayoutDescriptor& layout,
                                         const LayoutPass& pass) {
    VAZADAR_DCHECK_ON(queue_);
    PaneCallback onPane;
    bool stateOnly;
    {
        std::lock_guard guard(shared_->lock);
        onPane = shared_->onPane;
        stateOnly = shared_->paneStateOnly;
    }
    if (!onPane) {
        lastFocusComposite_.reset();
        lastLegacyPaneKey_.reset();
        return;
    }
    if (stateOnly) {
        LegacyPaneKey key{job.plan, job.appearance, layout, lastAppliedTypeface_.value_or(std::nullopt)};
        if (!job.force && lastLegacyPaneKey_ == key) return;
        lastLegacyPaneKey_ = std::move(key);
    } else {
        lastLegacyPaneKey_.reset();
    }

    PopoverPaneOutput output;
    output.plan = job.plan;
    output.layout = layout;
    output.map = job.layoutIdentity;
    output.forcePublish = job.force;
    if (!pass.focus) {
        lastFocusComposite_.reset();
        Tiles tiles = pass.tiles;
        for (auto& [key, entry] : tiles)
            if (auto jpeg = tileJPEG(pass.surface, key, entry)) output.tiles.emplace_back(key, std::move(*jpeg));
    } else {
        const PadFocusGeometry& geometry = *pass.focus;
        std::vector<const void*> images;
        for (const auto& region : geometry.regions)
            if (auto tile = pass.tiles.find(region.key); tile != pass.tiles.end())
                images.push_back(tile->second.image.get());
        const bool reuse = lastFocusComposite_ && lastFocusComposite_->target == pass.surface &&
                           lastFocusComposite_->width == geometry.width &&
                           lastFocusComposite_->height == geometry.height &&
                           lastFocusComposite_->regions == geometry.regions &&
                           images.size() == geometry.regions.size() && lastFocusComposite_->images == images;
        std::optional<std::vector<uint8_t>> jpeg;
        if (reuse) {
            jpeg = lastFocusComposite_->jpeg;
        } else if (TileImage canvas = composeFocusCanvas(geometry, pass.tiles)) {
            if ((jpeg = encodeTileJPEG(canvas.get()))) {
                ++counts_.encodes;
                lastFocusComposite_ =
                    FocusComposite{pass.surface, geometry.width, geometry.height, geometry.regions, images, *jpeg};
            }
        }
        output.focus = geometry;
        if (jpeg) output.focusCanvas = PopoverPaneOutput::FocusCanvas{std::move(*jpeg), geometry.width, geometry.height};
    }
    onPane(output);
}

TileImage DetailTileRenderWorker::composeFocusCanvas(const PadFocusGeometry& geometry, const Tiles& tiles) {
    if (geometry.width < 1 || geometry.height < 1 || geometry.width > tileImageLimit ||
        geometry.height > tileImageLimit)
        return nullptr;
    TileImage canvas = makeTileImage(CAIRO_FORMAT_RGB24, int(geometry.width), int(geometry.height));
    if (!canvas) return nullptr;
    cairo_t* cr = cairo_create(canvas.get());
    cairo_set_source_rgb(cr, 12 / 255.0, 10 / 255.0, 9 / 255.0);
    cairo_paint(cr);
    for (const auto& region : geometry.regions) {
        auto tile = tiles.find(region.key);
        if (tile == tiles.end() || !tile->second.image) continue;
        paintStretched(cr, tile->second.image, double(region.x), double(region.y), double(region.width),
                       double(region.height), CAIRO_FILTER_GOOD);
    }
    cairo_destroy(cr);
    cairo_surface_flush(canvas.get());
    return canvas;
}

}  // namespace vazadar
