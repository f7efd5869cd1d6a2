#pragma once
// The keypad key renderer: resolves a page of nine key contents into render jobs, keeps
// per-key memory and travels, renders the keys in parallel (one worker each) and encodes
// every changed key into one JPEG that fits a device packet.
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Keys/ConcurrentPerform.hpp"
#include "VazadarRender/Keys/KeyJob.hpp"
#include "VazadarRender/Keys/KeyWorker.hpp"
#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"

namespace vazadar {

using KeyEncoderFactory = std::function<std::shared_ptr<KeyJPEGEncoding>()>;

class FrostedKeypadRenderer final : public KeypadRendering,
                                    public KeypadPerformanceSampling,
                                    public KeypadHubMotion,
                                    public KeypadTypefaceSwitching,
                                    public KeypadOrbFrameSharing,
                                    public KeypadRasterRendering,
                                    public KeypadExportRendering {
public:
    FrostedKeypadRenderer(const Appearance& appearance, std::optional<std::filesystem::path> fontDirectory,
                          KeyEncoderFactory encoderFactory);
    ~FrostedKeypadRenderer() override;
    FrostedKeypadRenderer(const FrostedKeypadRenderer&) = delete;
    FrostedKeypadRenderer& operator=(const FrostedKeypadRenderer&) = delete;

    // KeypadRendering
    Appearance appearance() const override { return appearance_; }
    void setAppearance(const Appearance& appearance) override;
    std::vector<KeyImage> render(const PadLayout& layout, double time) override;
    std::vector<KeyImage> render(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                 double time) override;
    void invalidateKeys(const std::vector<int64_t>& keys) override;
    void invalidateAll() override;

    // KeypadPerformanceSampling
    uint64_t encodeCPUNanoseconds() const override;
    std::map<std::string, double> stageTimes() const override;
    std::map<std::string, uint64_t> cacheCounters() const override;

    // KeypadHubMotion
    bool hubReduceMotion() const override { return hubReduceMotion_; }
    void setHubReduceMotion(bool value) override;
    bool legacyHubLayout() const override { return legacyHubLayout_; }
    void setLegacyHubLayout(bool value) override;
    bool deviceJPEGCompatible() const { return deviceJPEGCompatible_; }

    // KeypadTypefaceSwitching
    std::optional<TypefacePreset> keypadTypeface() const override { return keypadTypeface_; }
    void setKeypadTypeface(std::optional<TypefacePreset> preset) override;

    // KeypadOrbFrameSharing
    bool orbFramesWanted() const override { return orbFramesWanted_; }
    void setOrbFramesWanted(bool value) override;
    std::optional<KeyExportImage> orbFrame(int64_t column) const override;

    // KeypadRasterRendering
    std::vector<int64_t> renderRaster(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                      double time) override;
    std::optional<KeyExportImage> rasterImage(int64_t index) const override;

    // KeypadExportRendering
    std::vector<KeyExportImage> exportKeys(const PadLayout& layout, int64_t scale, double time) override;
    std::vector<KeyExportImage> exportKeys(const PadLayout& layout, int64_t scale,
                                           const std::optional<DemoLoopClock>& clock, double time) override;
    std::vector<KeyExportImage> exportKeys(const PadLayout& layout, int64_t scale,
                                           const std::optional<DemoLoopClock>& clock, std::optional<double> ageTime,
                                           double time) override;
    std::optional<KeyExportImage> exportKey(const SessionSnapshot& session, double time) override;
    KeyExportImage exportPanel(const PadLayout& layout, int64_t scale, double time) override;
    KeyExportImage exportPanel(const PadLayout& layout, int64_t scale, const std::optional<DemoLoopClock>& clock,
                               double time) override;

    // The frame pass: images of changed keys in key order, and (raster-only passes) the
    // indices whose raster was refreshed.
    struct FrameResult {
        std::vector<KeyImage> images;
        std::vector<int64_t> rasters;
    };
    FrameResult renderFrame(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                            std::optional<double> ageTime, bool rasterOnly, double time);

    std::vector<KeyJob> resolveJobs(const PadLayout& layout, const std::optional<DemoLoopClock>& clock, double t);
    std::optional<int64_t> staticSignature(const KeyJob& job) const;
    bool drawsTypewriter(const KeyJob& job) const;
    PaletteSetRef paletteSet(const AgentKind& agent);
    float seed(const SessionSnapshot& snapshot) const;
    KeyMemory updateMemory(const std::optional<KeyMemory>& previous, const SessionSnapshot& snapshot, bool pageKey,
                           bool withGlyph, bool answerHere, double now);
    KeyMemory holdText(KeyMemory memory, const PhaseText& next, bool pageKey, double now, double textSpeed) const;
    static KeyContent sessionContent(const KeyContent& content);
    KeyJob hubJob(const HubSummary& summary, const std::vector<KeyContent>& keys);
    KeyJob summaryJob(const SessionSnapshot& parent, const SubagentsSummary& summary,
                      const std::vector<KeyContent>& keys);
    std::map<int64_t, KeyMemory> updateTravels(const std::map<std::string, int64_t>& layout, double now);
    std::optional<KeyLight> travellerLight(int64_t key, const std::vector<FieldSample>& samples, float seed, double now,
                                           const Travel& travel) const;
    void addTravellers(std::vector<KeyJob>& jobs, double now);
    FocusRowsLayout prepareTranscript(const SessionSnapshot& session, const KeyMemory& memory, bool bottomRow, double t);
    void renderPanel(const SessionJob& job, Quad* into, const FieldGrid& grid, double t, float band);

    struct KeyRenderArgs {
        const FontSet* fonts = nullptr;
        const Quad* panel = nullptr;
        const BrightnessTable* brightness = nullptr;
        std::optional<int64_t> lastHash;
        bool textHidden = false;
        double time = 0;
        double textSpeed = 40;
        bool encode = false;
        bool rasterOnly = false;
        std::optional<DemoLoopClock> clock;
        KeypadTheme theme = KeypadTheme::frosted;
        std::optional<double> ageTime;
    };
    // Renders one job on one worker; the outcome is the worker's result.
    void renderKey(const KeyJob& job, int64_t index, KeyWorker& worker, const KeyRenderArgs& args);

    // Inspection.
    KeyWorker& worker(int64_t index) { return *workers_.at(static_cast<size_t>(index)); }
    const std::array<std::optional<int64_t>, 9>& lastHashes() const { return lastHash_; }
    const std::array<std::optional<int32_t>, 9>& lastQualities() const { return lastQuality_; }
    const std::vector<Travel>& travels() const { return travels_; }
    const std::array<std::optional<KeyMemory>, 9>& memories() const { return memory_; }
    float focusBand() const { return focusBand_; }
    bool fontsAreBundled() const { return fonts_ && fonts_->isBundled; }
    std::function<float(const SessionSnapshot&)> seedOverride;
    // Design-study content for the hub key in place of the one built from the summary.
    std::optional<HubDesignStudy> hubDesignStudy;
    size_t exportScratchCount() const { return exportScratch_.size(); }
    // Helper threads of the parallel key renders (0: the calling thread renders every key).
    void setHelperThreads(unsigned helpers) { pool_ = std::make_unique<ConcurrentPerform>(helpers); }

private:
    struct ExportScratch {
        ExportScratch(int64_t scale, const KeyEncoderFactory& factory);
        std::vector<std::unique_ptr<KeyWorker>> workers;
        FieldGrid panelGrid;
        std::vector<Quad> panel;
        uint64_t lastUsed = 0;
    };
    ExportScratch& scratch(int64_t scale);
    void forEachWorker(const std::function<void(KeyWorker&)>& fn);
    KeyMemory blankMemory(double startsAt) const;
    SessionJob sessionJobFor(int64_t key, const SessionSnapshot& snapshot, bool subagentPart,
                             const std::map<int64_t, KeyMemory>& moved, const std::optional<DemoLoopClock>& clock,
                             double t);

    Appearance appearance_;
    std::optional<TypefacePreset> keypadTypeface_;
    bool hubReduceMotion_ = false;
    bool deviceJPEGCompatible_ = false;
    bool legacyHubLayout_ = false;
    std::array<std::optional<int32_t>, 9> lastQuality_{};
    std::array<bool, 9> lastDrewTypewriter_{};
    std::unordered_map<AgentKind, KeyGlyph::Mark> providerIcons_;
    std::optional<std::filesystem::path> fontDirectory_;
    KeyEncoderFactory encoderFactory_;
    FontSetRef fonts_;
    std::array<std::optional<int64_t>, 9> lastHash_{};
    std::array<std::optional<int64_t>, 9> staticSig_{};
    std::array<std::optional<KeyMemory>, 9> memory_{};
    std::optional<KeyMemory> focusMemory_;
    std::map<std::string, KeyMemory> focusMemories_;
    std::optional<std::string> focusRowsUID_;
    std::optional<bool> lastRow3_;
    double row3Since_;
    float focusBand_ = 0;
    std::optional<std::string> focusDimKey_;
    std::optional<std::string> focusDimCandidate_;
    std::optional<double> questionSince_;
    std::optional<double> questionLeftAt_;
    std::vector<Travel> travels_;
    std::map<std::string, int64_t> lastKeyOf_;
    std::optional<std::string> lastView_;
    double lastFrameT_;
    std::vector<std::unique_ptr<KeyWorker>> workers_;
    bool orbFramesWanted_ = false;
    std::vector<Quad> panel_;
    BrightnessTable brightnessLUT_;
    bool loggedEncodeFailure_ = false;
    bool demoClockActive_ = false;
    std::vector<std::pair<AdapterPaletteSpec, PaletteSetRef>> palettes_;
    std::shared_ptr<PreparedFieldBase> streamingPanelBase_;
    uint64_t panelBaseHits_ = 0, panelBaseMisses_ = 0;
    const bool profileStages_;
    bool lastPassRasterOnly_ = false;
    uint64_t panelNanos_ = 0, resolveNanos_ = 0;
    std::map<int64_t, std::unique_ptr<ExportScratch>> exportScratch_;
    uint64_t exportUse_ = 0;
    std::unique_ptr<ConcurrentPerform> pool_;
};

// How the application obtains keypad renderers.
namespace KeypadRendererFactory {
std::unique_ptr<FrostedKeypadRenderer> make(const Appearance& appearance);
std::unique_ptr<FrostedKeypadRenderer> make(const Appearance& appearance,
                                            std::optional<std::filesystem::path> fontDirectory);
KeyEncoderFactory jpegEncoderFactory();
}  // namespace KeypadRendererFactory

namespace PhoneRendererFactory {
// A renderer that never encodes: previews and exports only.
std::unique_ptr<FrostedKeypadRenderer> make(const Appearance& appearance,
                                            std::optional<std::filesystem::path> fontDirectory);
}

struct ProcessCPUCounters {
    uint64_t cpuNanoseconds = 0;
    uint64_t performanceCoreNanoseconds = 0;
    uint64_t instructions = 0;
    uint64_t cycles = 0;
    bool operator==(const ProcessCPUCounters&) const = default;

    static std::optional<ProcessCPUCounters> sample();
    // Later minus earlier per field, 0 where the later value is smaller.
    ProcessCPUCounters operator-(const ProcessCPUCounters& earlier) const;
    static double milliseconds(uint64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1000000.0; }
    static double productPerThousand(double a, double b) { return a * b / 1000.0; }
    static double ratio(uint64_t a, uint64_t b) { return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b); }
};

}  // namespace vazadar
