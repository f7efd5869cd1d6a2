#include "VazadarRender/Drawing/KeyGlyph.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

namespace KeyGlyph {

Icon::Icon(std::string png, cairo_surface_t* image) : png_(std::move(png)), image_(image) {}
Icon::~Icon() {
    if (image_ != nullptr) cairo_surface_destroy(image_);
}
int Icon::width() const { return cairo_image_surface_get_width(image_); }
int Icon::height() const { return cairo_image_surface_get_height(image_); }

bool Mark::operator==(const Mark& other) const {
    if (value_.index() != other.value_.index()) return false;
    if (auto a = monogramText()) return *a == *other.monogramText();
    return iconValue()->png() == other.iconValue()->png();
}

double glyphMargin() {
    static const double margin = KeypadGeometry::keySize - glyphBox.maxX();
    return margin;
}

double glyphBadgeOffset() {
    static const double offset = glyphBox.midY() - RectF{84, 96, 30, 20}.midY();
    return offset;
}

std::optional<std::pair<uint32_t, uint32_t>> pngDeclaredSize(const std::string& png) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 24 || std::memcmp(png.data(), signature, 8) != 0) return std::nullopt;
    if (png.compare(12, 4, "IHDR") != 0) return std::nullopt;
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    return std::make_pair(be32(16), be32(20));
}

namespace {

struct PngReader {
    const std::string* data;
    size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->data->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

bool allowedSide(uint32_t w, uint32_t h) { return (w == 28 || w == 56) && h == w; }

}  // namespace

std::shared_ptr<const Icon> decodeIcon(const std::string& png) {
    if (png.size() > iconByteLimit) return nullptr;
    // A small file can declare a huge image: refuse before decoding.
    auto declared = pngDeclaredSize(png);
    if (!declared || !allowedSide(declared->first, declared->second)) return nullptr;
    PngReader reader{&png};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    if (w < 0 || h < 0 || !allowedSide(static_cast<uint32_t>(w), static_cast<uint32_t>(h))) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    return std::make_shared<const Icon>(png, image);
}

std::unordered_map<AgentKind, Mark> icons(const std::unordered_map<AgentKind, std::string>& pngs) {
    std::unordered_map<AgentKind, Mark> marks;
    for (const auto& [kind, png] : pngs) {
        if (auto icon = decodeIcon(png)) marks.emplace(kind, Mark::icon(std::move(icon)));
    }
    return marks;
}

std::unordered_map<AgentKind, Mark> icons(const std::unordered_map<AgentKind, std::vector<uint8_t>>& pngs) {
    std::unordered_map<AgentKind, Mark> marks;
    for (const auto& [kind, png] : pngs) {
        if (png.size() > iconByteLimit) continue;
        if (auto icon = decodeIcon(std::string(png.begin(), png.end()))) marks.emplace(kind, Mark::icon(std::move(icon)));
    }
    return marks;
}

std::string monogram(const AgentKind& kind) {
    for (const AgentDescriptor& descriptor : AgentDescriptor::builtIns()) {
        if (descriptor.id == kind) return descriptor.glyph.monogram;
    }
    std::string_view raw = kind.rawValue;
    std::string_view last;
    size_t start = 0;
    while (start <= raw.size()) {
        size_t dot = raw.find('.', start);
        std::string_view piece = raw.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!piece.empty()) last = piece;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (last.empty()) last = raw;
    std::vector<std::string_view> word;
    for (std::string_view cluster : unicode::graphemeClusters(last)) {
        std::u32string points = unicode::decodeUTF8(cluster);
        bool alnum = !points.empty() && (unicode::isLetter(points[0]) || unicode::isNumber(points[0]));
        if (alnum) {
            word.push_back(cluster);
        } else if (!word.empty()) {
            break;
        }
    }
    std::string out;
    if (!word.empty()) out += unicode::uppercased(word[0]);
    if (word.size() >= 2) out += unicode::lowercased(word[1]);
    return out;
}

std::optional<Mark> mark(const AgentKind& kind, bool keyGlyphs, bool providerAppIcons,
                         const std::unordered_map<AgentKind, Mark>& iconMarks) {
    if (!keyGlyphs) return std::nullopt;
    if (providerAppIcons && !iconMarks.empty()) {
        auto found = iconMarks.find(kind);
        if (found != iconMarks.end()) return found->second;
    }
    return Mark::monogram(monogram(kind));
}

std::optional<Mark> mark(const AgentKind& kind, const Appearance& appearance,
                         const std::unordered_map<AgentKind, Mark>& iconMarks) {
    return mark(kind, appearance.keyGlyphs, appearance.providerAppIcons, iconMarks);
}

}  // namespace KeyGlyph

void hashInto(Hasher& h, const KeyGlyph::Mark& mark) {
    if (const std::string* text = mark.monogramText()) {
        h.combineWord(0);
        h.combine(*text);
    } else {
        h.combineWord(1);
        h.combine(mark.iconValue()->png());
    }
}

namespace ApproveTint {
uint32_t mix(uint32_t rgb, bool strong) {
    const double t = strong ? washStrong : washFaint;
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        double c = static_cast<double>((rgb >> shift) & 0xFF);
        double g = static_cast<double>((ink >> shift) & 0xFF);
        double v = std::clamp(std::round(c + t * (g - c)), 0.0, 255.0);
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}
}  // namespace ApproveTint

namespace ApproveDecision {

bool isChosen(bool allow, std::optional<ApprovalFeedback> feedback) {
    if (!feedback) return false;
    switch (*feedback) {
        case ApprovalFeedback::sent: return true;
        case ApprovalFeedback::allowed: return allow;
        case ApprovalFeedback::denied: return !allow;
    }
    return false;
}

bool isOtherSide(bool allow, std::optional<ApprovalFeedback> feedback) {
    if (!feedback) return false;
    switch (*feedback) {
        case ApprovalFeedback::sent: return false;
        case ApprovalFeedback::allowed: return !allow;
        case ApprovalFeedback::denied: return allow;
    }
    return false;
}

std::string title(bool allow, std::optional<ApprovalFeedback> feedback) {
    if (feedback == ApprovalFeedback::sent) return "Sent";
    if (allow) return feedback == ApprovalFeedback::allowed ? "Allowed" : "Allow";
    return feedback == ApprovalFeedback::denied ? "Denied" : "Deny";
}

}  // namespace ApproveDecision

std::vector<PointF> holdArcPoints(double cx, double cy, double progress) {
    double p = std::isnan(progress) ? 0 : std::min(progress, 1.0);
    if (!(p > 0)) return {};
    const double sweep = 2 * M_PI * p;
    const long n = std::max(2L, saturatingIntegerCast<long>(std::ceil(sweep / (2 * M_PI / 96))));
    std::vector<PointF> points{{cx, cy - 24}};
    for (long i = 1; i <= n; ++i) {
        double a = sweep * static_cast<double>(i) / static_cast<double>(n) - M_PI / 2;
        points.push_back({cx + 24 * std::cos(a), cy + 24 * std::sin(a)});
    }
    return points;
}

void drawApproveTile(Canvas& canvas, bool allow, std::optional<ApprovalFeedback> feedback, const std::string& tool,
                     const FontSet& fonts, const PaletteSet& palette, double progress) {
    const double s = canvas.scaleA();
    if (feedback == ApprovalFeedback::sent) {
        stampKeyTextLine(canvas, "Sent", 9, 20, 100, fonts.name, RGBAColor::fromRGB(TextInk::primary), 1);
        return;
    }
    const uint32_t ink = allow ? ApproveInk::allow : palette.accent(OrbState::error);
    const bool chosen = ApproveDecision::isChosen(allow, feedback);
    double f = 1;
    if (ApproveDecision::isOtherSide(allow, feedback)) {
        canvas.fillRect(RectF{0, 0, KeypadGeometry::keySize, KeypadGeometry::keySize},
                        RGBAColor::fromRGB(ApproveInk::veil, ApproveInk::veilOpacity));
        f = ApproveInk::otherSideOpacity;
    }
    stampKeyTextLine(canvas, ApproveDecision::title(allow, feedback), 9, 20, 100, fonts.name,
                     RGBAColor::fromRGB(TextInk::primary, f), f);
    if (!feedback) {
        const char* hint = allow ? "hold" : "tap";
        RGBAColor color = RGBAColor::fromRGB(TextInk::secondary);
        double width = keyTextWidth(canvas, hint, fonts.monoMed, color);
        stampKeyTextLine(canvas, hint, std::round(109 - width), 20, 1000, fonts.monoMed, color, 1);
    }
    const std::vector<std::vector<PointF>> markPath =
        allow ? std::vector<std::vector<PointF>>{{{49, 67}, {56, 74}, {70, 59}}}
              : std::vector<std::vector<PointF>>{{{51, 58}, {67, 74}}, {{67, 58}, {51, 74}}};
    canvas.save();
    if (chosen) {
        canvas.setShadow(6 * s, RGBAColor::fromRGB(ink, ApproveInk::glowOpacity));
        canvas.fillEllipse(RectF{33, 40, 52, 52}, RGBAColor::fromRGB(ink));
        canvas.clearShadow();
        canvas.strokePolylines(markPath, RGBAColor::fromRGB(ApproveInk::veil), 5, true, true);
    } else {
        canvas.strokeEllipse(RectF{35, 42, 48, 48}, RGBAColor::fromRGB(ink, 0.3 * f), 2);
        canvas.setShadow(4 * s, RGBAColor::fromRGB(ink, 0.7 * f));
        if (allow && progress > 0) {
            canvas.strokePolylines({holdArcPoints(59, 66, progress)}, RGBAColor::fromRGB(ink), 4, true, true);
        }
        canvas.strokePolylines(markPath, RGBAColor::fromRGB(ink, f), 4, true, true);
    }
    canvas.restore();
    if (allow && !feedback && !tool.empty()) {
        stampKeyTextLine(canvas, tool, 9, 110, 100, fonts.mono, RGBAColor::fromRGB(TextInk::secondary), 1);
    }
}

}  // namespace vazadar
