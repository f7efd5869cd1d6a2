#pragma once
// The corner mark of a session key (a monogram or the provider's icon), and the inks,
// rules and tile of approvals.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"

namespace vazadar {

namespace KeyGlyph {

// A decoded provider icon; equal (and hashed) by its PNG bytes.
class Icon {
public:
    Icon(std::string png, cairo_surface_t* image);
    ~Icon();
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;
    const std::string& png() const { return png_; }
    cairo_surface_t* image() const { return image_; }
    int width() const;
    int height() const;

private:
    std::string png_;
    cairo_surface_t* image_;
};

class Mark {
public:
    static Mark monogram(std::string text) { return Mark(std::move(text)); }
    static Mark icon(std::shared_ptr<const Icon> icon) { return Mark(std::move(icon)); }

    bool isIcon() const { return std::holds_alternative<std::shared_ptr<const Icon>>(value_); }
    const std::string* monogramText() const { return std::get_if<std::string>(&value_); }
    const Icon* iconValue() const {
        auto p = std::get_if<std::shared_ptr<const Icon>>(&value_);
        return p ? p->get() : nullptr;
    }
    bool operator==(const Mark& other) const;

private:
    explicit Mark(std::string text) : value_(std::move(text)) {}
    explicit Mark(std::shared_ptr<const Icon> icon) : value_(std::move(icon)) {}
    std::variant<std::string, std::shared_ptr<const Icon>> value_;
};

inline constexpr RectF glyphBox{86, 86, 28, 28};
double glyphMargin();       // key side - maxX(glyphBox) = 4
double glyphBadgeOffset();  // midY(glyphBox) - midY of (84, 96, 30, 20) = -6
inline constexpr double glyphOpacity = 0.8;

// Provider icon PNGs above this size are skipped.
inline constexpr size_t iconByteLimit = 16384;
// The width and height a PNG declares in its header, read without decoding.
std::optional<std::pair<uint32_t, uint32_t>> pngDeclaredSize(const std::string& png);
// Decodes an icon: at most 16384 bytes, declared and decoded 28 x 28 or 56 x 56.
std::shared_ptr<const Icon> decodeIcon(const std::string& png);
// An icon mark for every PNG that qualifies; others are skipped silently.
std::unordered_map<AgentKind, Mark> icons(const std::unordered_map<AgentKind, std::string>& pngs);
std::unordered_map<AgentKind, Mark> icons(const std::unordered_map<AgentKind, std::vector<uint8_t>>& pngs);
std::string monogram(const AgentKind& kind);
// keyGlyphs off: no mark; provider icons on and an icon known: the icon; else the monogram.
std::optional<Mark> mark(const AgentKind& kind, bool keyGlyphs, bool providerAppIcons,
                         const std::unordered_map<AgentKind, Mark>& icons);
std::optional<Mark> mark(const AgentKind& kind, const Appearance& appearance,
                         const std::unordered_map<AgentKind, Mark>& icons);

}  // namespace KeyGlyph

void hashInto(Hasher& h, const KeyGlyph::Mark& mark);

namespace ApproveInk {
inline constexpr uint32_t allow = 0x2EB85C;
inline constexpr double glowOpacity = 0.6;
inline constexpr double otherSideOpacity = 0.35;
inline constexpr uint32_t veil = 0x0B0908;
inline constexpr double veilOpacity = 0.6;
inline constexpr double veilWeakOpacity = 0.35;
}  // namespace ApproveInk

namespace ApproveTint {
inline constexpr uint32_t ink = 0x2EB85C;
inline constexpr double washStrong = 0.16;
inline constexpr double washFaint = 0.03;
inline constexpr double edgeWidth = 1.0;
inline constexpr double edgeStrong = 0.55;
inline constexpr double edgeFaint = 0.18;
inline constexpr double cardGlow = 0.28;
inline constexpr double glowBlur = 16;
inline constexpr double ringFactor = 0.28;
inline constexpr double ringWidth = 2;
inline constexpr double arcWidth = 3;
inline constexpr double labelOpacity = 0.45;
inline constexpr double checkWidth = 2.2;
inline constexpr double checkSize = 0.52;
inline constexpr uint32_t idleLabel = 0x9C8F80;
constexpr double washAlpha(bool strong) { return strong ? washStrong : washFaint; }
constexpr double edgeAlpha(bool strong) { return strong ? edgeStrong : edgeFaint; }
// Each byte moved towards the tint by 0.16 (strong) or 0.03, rounded half away from zero.
uint32_t mix(uint32_t rgb, bool strong);
}  // namespace ApproveTint

namespace ApproveDecision {
bool isChosen(bool allow, std::optional<ApprovalFeedback> feedback);
bool isOtherSide(bool allow, std::optional<ApprovalFeedback> feedback);
std::string title(bool allow, std::optional<ApprovalFeedback> feedback);
}  // namespace ApproveDecision

// The allow or deny focus tile of a pending approval.
void drawApproveTile(Canvas& canvas, bool allow, std::optional<ApprovalFeedback> feedback, const std::string& tool,
                     const FontSet& fonts, const PaletteSet& palette, double progress);

// The points of a hold progress arc of radius 24 around (cx, cy), clockwise from the top.
std::vector<PointF> holdArcPoints(double cx, double cy, double progress);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::KeyGlyph::Mark);
