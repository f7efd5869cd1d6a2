#pragma once
// The keypad key renderer: resolves a page of nine key contents into render jobs, keeps
// per-key memory and travels, renders the keys in parallel (one worker each) and encodes
// every changed key into one JPEG that fits a device packet. The work is done by its job
// resolver and frame pass; this class holds the settings and answers the capabilities.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarRender/Keys/KeyFramePass.hpp"
#include "VazadarRender/Keys/KeyJobResolver.hpp"
#include "VazadarRender/Keys/KeyRenderSettings.hpp"
#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"
#include "VazadarRender/Keys/ProcessCPUCounters.hpp"

namespace vazadar {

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
    Appearance appearance() const override { return settings_.appearance; }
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
    bool hubReduceMotion() const override { return settings_.hubReduceMotion; }
    void setHubReduceMotion(bool value) override;
    bool legacyHubLayout() const override { return settings_.legacyHubLayout; }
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

    // The frame's key jobs exactly as the keypad plans them; renders nothing.
    std::vector<KeyJob> renderKeys(const PadLayout& layout, const std::optional<DemoLoopClock>& clock, double time) {
        return pass_.resolveJobs(layout, clock, time);
    }

    bool fontsAreBundled() const { return settings_.fonts && settings_.fonts->isBundled; }
    // Design-study content for the hub key in place of the one built from the summary.
    void setHubDesignStudy(std::optional<HubDesignStudy> study) { resolver_.hubDesignStudy = std::move(study); }
    // Helper threads of the parallel key renders (0: the calling thread renders every key).
    void setHelperThreads(unsigned helpers) { pass_.setHelperThreads(helpers); }

private:
    friend class FrostedKeypadRendererTestAccess;

    KeyRenderSettings settings_;
    std::optional<TypefacePreset> keypadTypeface_;
    std::optional<std::filesystem::path> fontDirectory_;
    bool deviceJPEGCompatible_ = false;
    bool orbFramesWanted_ = false;
    KeyJobResolver resolver_;
    KeyFramePass pass_;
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

}  // namespace vazadar
