#pragma once
// One pass over the keypad: resolves the page into jobs, lights the focus panel, renders
// the keys in parallel (one worker each) and collects the images of the keys that changed.
// Keeps the workers, the last image of each key, the export scratch sets and stage timings.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Pad/KeyImage.hpp"
#include "VazadarRender/Keys/ConcurrentPerform.hpp"
#include "VazadarRender/Keys/KeyJobResolver.hpp"
#include "VazadarRender/Keys/KeyRenderer.hpp"
#include "VazadarRender/Keys/KeyRenderSettings.hpp"
#include "VazadarRender/Keys/KeyWorker.hpp"
#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"

namespace vazadar {

using KeyEncoderFactory = std::function<std::shared_ptr<KeyJPEGEncoding>()>;

class KeyFramePass {
public:
    KeyFramePass(const KeyRenderSettings& settings, KeyJobResolver& resolver, KeyEncoderFactory encoderFactory);
    ~KeyFramePass();
    KeyFramePass(const KeyFramePass&) = delete;
    KeyFramePass& operator=(const KeyFramePass&) = delete;

    // Images of changed keys in key order, and (raster-only passes) the indices whose raster
    // was refreshed.
    struct FrameResult {
        std::vector<KeyImage> images;
        std::vector<int64_t> rasters;
    };
    FrameResult renderFrame(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                            std::optional<double> ageTime, bool rasterOnly, double time);
    // The page's jobs; a demo clock that starts or stops resets every key's motion first.
    std::vector<KeyJob> resolveJobs(const PadLayout& layout, const std::optional<DemoLoopClock>& clock, double t);

    std::vector<KeyExportImage> exportKeys(const PadLayout& layout, int64_t scale,
                                           const std::optional<DemoLoopClock>& clock, std::optional<double> ageTime,
                                           double time);
    std::optional<KeyExportImage> exportKey(const SessionSnapshot& session, double time);
    std::optional<KeyExportImage> rasterImage(int64_t index) const;
    std::optional<KeyExportImage> orbFrame(int64_t column) const;

    void invalidateAll();
    void invalidateKeys(const std::vector<int64_t>& keys);
    void setHubReduceMotion(bool value);
    void setCachedJPEGTables(bool enabled);
    void setOrbFramesWanted(bool value);

    uint64_t encodeCPUNanoseconds() const;
    std::map<std::string, double> stageTimes() const;
    std::map<std::string, uint64_t> cacheCounters() const;

    bool encodes() const { return static_cast<bool>(encoderFactory_); }
    void setHelperThreads(unsigned helpers) { pool_ = std::make_unique<ConcurrentPerform>(helpers); }

private:
    friend class FrostedKeypadRendererTestAccess;

    struct ExportScratch {
        ExportScratch(int64_t scale, const KeyEncoderFactory& factory);
        std::vector<std::unique_ptr<KeyWorker>> workers;
        FieldGrid panelGrid;
        std::vector<Quad> panel;
        uint64_t lastUsed = 0;
    };
    ExportScratch& scratch(int64_t scale);
    KeyWorker& worker(int64_t index) { return *workers_.at(static_cast<size_t>(index)); }
    void forEachWorker(const std::function<void(KeyWorker&)>& fn);
    void resetMotion();
    KeyRenderArgs baseArgs(const Quad* panel, const std::optional<DemoLoopClock>& clock,
                           std::optional<double> ageTime, double time, const KeyJob& job) const;
    void renderFocusPanel(const std::vector<KeyJob>& jobs, Quad* into, const FieldGrid& grid, double time);
    void renderPanel(const SessionJob& job, Quad* into, const FieldGrid& grid, double t, float band);
    void redoFellBackTranscripts(const std::vector<KeyJob>& jobs,
                                 const std::function<KeyRenderArgs(size_t)>& argsFor);
    FrameResult collectResults(const std::vector<KeyJob>& jobs, bool rasterOnly);

    const KeyRenderSettings& settings_;
    KeyJobResolver& resolver_;
    KeyEncoderFactory encoderFactory_;
    std::vector<std::unique_ptr<KeyWorker>> workers_;
    std::vector<Quad> panel_;
    std::array<std::optional<int64_t>, 9> lastHash_{};
    std::array<std::optional<int64_t>, 9> staticSig_{};
    std::array<std::optional<int32_t>, 9> lastQuality_{};
    std::array<bool, 9> lastDrewTypewriter_{};
    bool orbFramesWanted_ = false;
    bool loggedEncodeFailure_ = false;
    bool demoClockActive_ = false;
    bool lastPassRasterOnly_ = false;
    std::shared_ptr<PreparedFieldBase> streamingPanelBase_;
    const bool profileStages_;
    uint64_t panelBaseHits_ = 0, panelBaseMisses_ = 0;
    // Keys settled unchanged without a draw.
    uint64_t unchangedKeys_ = 0;
    uint64_t panelNanos_ = 0, resolveNanos_ = 0;
    std::map<int64_t, std::unique_ptr<ExportScratch>> exportScratch_;
    uint64_t exportUse_ = 0;
    std::unique_ptr<ConcurrentPerform> pool_;
    // Shared by the workers of a pass (it has its own lock).
    mutable DitherPatternCache dither_;
};

}  // namespace vazadar
