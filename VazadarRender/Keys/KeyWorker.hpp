#pragma once
// The private workshop of one key: light buffers, the raster with its drawing context, the
// encoder and what the next frame of the key needs to be cheaper or steadier.
#include <cairo.h>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Keys/DitherPattern.hpp"
#include "VazadarRender/Keys/FieldGrid.hpp"
#include "VazadarRender/Keys/HubLight.hpp"
#include "VazadarRender/Keys/KeyJPEGEncoder.hpp"
#include "VazadarRender/Keys/KeyJob.hpp"
#include "VazadarRender/Keys/PreparedField.hpp"
#include "VazadarRender/Orb/HubWave.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

using BrightnessTable = std::optional<std::array<uint8_t, 256>>;

// The brightness mapping of a brightness setting; nothing at full brightness.
BrightnessTable brightnessTable(double brightness);

// One quieter form of a session key's texts: stream value and text alpha.
struct TextVariant {
    std::optional<double> streamValue;
    float alpha = 1;
    bool operator==(const TextVariant&) const = default;
};
std::vector<TextVariant> textVariants(const SessionJob& job);
// 62 for streaming text (texts shown), 74 for waiting, else 78.
int32_t sessionStartQuality(const SessionJob& job, bool textHidden);

class KeyWorker {
public:
    struct Result {
        enum class Kind { image, raw, failed, unchanged } kind = Kind::unchanged;
        std::vector<uint8_t> jpeg;
        int64_t hash = 0;
        int32_t quality = 0;
        std::string message;
        static Result image(std::vector<uint8_t> jpeg, int64_t hash, int32_t quality) {
            return {Kind::image, std::move(jpeg), hash, quality, {}};
        }
        static Result raw(int64_t hash) { return {Kind::raw, {}, hash, 0, {}}; }
        static Result failed(std::string message) { return {Kind::failed, {}, 0, 0, std::move(message)}; }
        static Result unchanged() { return {}; }
    };
    enum class CharacterFitStep { untrimmed, quality, quietText, dimmed, lastResort };

    KeyWorker(int64_t scale, std::shared_ptr<KeyJPEGEncoding> encoder);
    ~KeyWorker();
    KeyWorker(const KeyWorker&) = delete;
    KeyWorker& operator=(const KeyWorker&) = delete;

    bool hubReduceMotion = false;
    HubWave::Spring hubWave;
    HubWave::Stroke hubStroke;
    std::optional<int64_t> hubStillSignature;
    bool orbFramesWanted = false;
    std::optional<std::vector<uint8_t>> retainedOrbPixels;
    const int64_t scale;
    const int64_t side;
    const FieldGrid grid;
    std::vector<Quad> light;
    std::vector<Quad> extra;
    std::vector<uint8_t> rgbx;  // Cairo RGB24 memory: B, G, R, X
    std::vector<uint8_t> characterPixels;
    FrameEncoder encoder;
    std::optional<Result> result;
    std::array<uint64_t, 5> stageNanos{};
    const bool profileStages;
    struct StaticRecord {
        int64_t sig = 0;
        std::string elapsed;
        bool operator==(const StaticRecord&) const = default;
    };
    std::optional<StaticRecord> lastStatic;
    std::shared_ptr<PreparedFieldBase> streamingKeyBase;
    struct Delivered {
        std::vector<uint8_t> bytes;
        int64_t hash = 0;
    };
    std::optional<Delivered> lastDeliveredPixels;
    int64_t governorSteps = 0;
    std::optional<std::string> governorUID;
    std::optional<OrbState> governorState;
    std::set<CharacterFitStep> loggedCharacterFitSteps;
    std::optional<CharacterFitStep> characterFitStep;
    int32_t characterFitQuality = 0;
    int64_t governorHeldLevel = 0;
    double governorChangedT;
    double governorLowerFailedT;
    int64_t sessionGovernorLevel = 0;
    int64_t sessionGovernorNeeded = 0;
    bool fellBack = false;
    bool drewCharacter = false;

    bool hasContext() const { return canvas_ != nullptr; }
    Canvas& canvas() { return *canvas_; }
    HubLightScratch& hubScratch();
    uint32_t* pixels() { return reinterpret_cast<uint32_t*>(rgbx.data()); }

    uint64_t threadCPUClock();
    void addStageTime(int stage, uint64_t& start);

    // Direct pixel writes are bracketed by these two.
    void beginPixelWrite();
    void endPixelWrite();
    void flush();

    uint32_t fillVoid();
    void dimCharacter(float factor);
    void applyBrightness(const BrightnessTable& table);
    void retainOrbPixels(const BrightnessTable& table);
    int64_t rasterHash() const;
    // `light` to the raster with the dither seed.
    // A pattern of the seed, when given, supplies the dither offsets.
    void quantize(const std::vector<Quad>& buffer, uint32_t seed, const DitherPattern* pattern = nullptr);

    // Text drawing of a session key.
    struct TextPass {
        const FontSet* fonts = nullptr;
        bool textHidden = false;
        double now = 0;
        double streamRate = 40;
        std::optional<DemoLoopClock> clock;
    };
    void drawSessionTextLayer(const SessionJob& job, bool hideCurrent, const TextPass& pass,
                              std::optional<double> streamValue, double alpha);
    std::vector<RectF> measureSessionTextLayer(const SessionJob& job, bool hideCurrent, const TextPass& pass);

    // Packet fitting.
    bool governorHolds(const SessionJob& job) const;
    std::optional<std::pair<std::vector<uint8_t>, int32_t>> fitSessionKey(
        const SessionJob& job, uint32_t seed, const TextPass& pass, const BrightnessTable& brightness, int32_t q,
        std::optional<std::pair<std::vector<uint8_t>, int32_t>> previous);
    struct QuietFit {
        std::vector<uint8_t> jpeg;
        int32_t quality = 0;
        int64_t hash = 0;
    };
    std::optional<QuietFit> fitQuietText(const SessionJob& job, const TextPass& pass, const BrightnessTable& brightness,
                                         int32_t q);
    void noteCharacterFit(CharacterFitStep step, int32_t quality, const SessionJob& job);
    std::optional<std::pair<std::vector<uint8_t>, int32_t>> fitFocusKey(const FocusJob& job, uint32_t seed,
                                                                        const TextPass& pass, const Quad* panel,
                                                                        const BrightnessTable& brightness, int32_t q,
                                                                        std::optional<double> frozenAt);

    // Resets what makes a key look unchanged (invalidation).
    void forget();

private:
    using Fitted = std::optional<std::pair<std::vector<uint8_t>, int32_t>>;
    // A character key: lower quality, quieter text, a dimmer character, then the last resort;
    // nullopt when none fits and the governor levels are tried next.
    Fitted fitCharacterKey(const SessionJob& job, const TextPass& pass, const BrightnessTable& brightness, int32_t q,
                           Fitted previous);
    // The governor levels from the first, with no level held yet.
    Fitted fitFirstLevel(const SessionJob& job, uint32_t seed, const TextPass& pass, const BrightnessTable& brightness,
                         int32_t q, Fitted previous);
    // The governor levels around the held level: one lower when it has fitted for a while, else it or higher.
    Fitted fitAroundHeldLevel(const SessionJob& job, uint32_t seed, const TextPass& pass,
                              const BrightnessTable& brightness, int32_t q);

    // Light (or character) at governor level n, then the texts, brightness and one encode.
    std::optional<std::vector<uint8_t>> renderLevel(const SessionJob& job, uint32_t seed, const TextPass& pass,
                                                    const BrightnessTable& brightness, int64_t level,
                                                    const TextVariant& variant, int32_t q, bool ladderFloor20,
                                                    int32_t* usedQuality);
    static bool fits(const std::optional<std::vector<uint8_t>>& jpeg) {
        return jpeg && !jpeg->empty() && jpeg->size() <= keyPacketBudget;
    }

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    std::unique_ptr<HubLightScratch> hubScratch_;
    uint64_t clockFallbackLogged_ = 0;
};

template <>
struct RawValueNames<KeyWorker::CharacterFitStep> {
    using S = KeyWorker::CharacterFitStep;
    static constexpr std::string_view typeName = "CharacterFitStep";
    static constexpr RawValueTable<S, 5> table{{
        {S::untrimmed, "untrimmed"},
        {S::quality, "quality"},
        {S::quietText, "quiet text"},
        {S::dimmed, "dimmed"},
        {S::lastResort, "last resort"},
    }};
};

}  // namespace vazadar
