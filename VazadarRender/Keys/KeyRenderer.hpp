#pragma once
// Renders one key job on one worker: draws the key's light and text into the worker's
// raster, then either keeps the raster or encodes it into a JPEG that fits a device packet.
// The outcome is the worker's result.
#include <cstdint>
#include <optional>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarRender/Keys/KeyJob.hpp"
#include "VazadarRender/Keys/KeyWorker.hpp"

namespace vazadar {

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
    // Dither patterns shared by the keys of a frame; null: each key computes its own.
    DitherPatternCache* dither = nullptr;
};

class KeyRenderer {
public:
    static void render(const KeyJob& job, int64_t index, KeyWorker& worker, const KeyRenderArgs& args);
    // Settles a key that shows what it showed last time (the worker's result is `unchanged`)
    // without drawing; false when the key has to be rendered.
    static bool keepIfUnchanged(const KeyJob& job, int64_t index, KeyWorker& worker, const KeyRenderArgs& args);

    // What a key that does not move shows; nullopt for a key that moves.
    static std::optional<int64_t> staticSignature(const KeyJob& job);
    // The key types text in as it streams.
    static bool drawsTypewriter(const KeyJob& job);

private:
    KeyRenderer(const KeyJob& job, int64_t index, KeyWorker& worker, const KeyRenderArgs& args);

    void run();
    // Clears the worker's last result; true when the key is unchanged and settled.
    bool begin();
    bool unchangedStatic();
    void drawFocus(const FocusJob& focus);
    bool drawHub(const HubJob& hub);
    void drawSummary(const SummaryJob& summary);
    void drawSession(const SessionJob& session);
    void drawCharacterSession(const SessionJob& session, const std::string& character, bool hideCurrent);
    void drawSessionLight(const SessionJob& session, bool hideCurrent);
    // The worker's light quantised with the frame's shared dither pattern when there is one.
    void quantizeKeyLight(uint32_t seed);
    void addTravellerLight(const std::vector<KeyLight>& travellers);
    bool finishRaster();
    void keepRaw();
    void encodeSession(const SessionJob& session);
    void encodeKey();
    bool fitFocus(const FocusJob& focus, std::vector<uint8_t>& jpeg, int32_t& quality);

    const KeyJob& job_;
    const int64_t index_;
    KeyWorker& w_;
    const KeyRenderArgs& a_;
    const double t_;
    const double ageTime_;
    const std::optional<int64_t> sig_;
    const BrightnessTable& brightness_;
    int64_t frameIndex_ = 0;
    std::shared_ptr<const DitherPattern> dither_;
    uint64_t clock_ = 0;
    KeyWorker::TextPass pass_;
    std::optional<int64_t> hash_;
};

}  // namespace vazadar
