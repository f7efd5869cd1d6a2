#pragma once
// The hub key's text layout built from the live summary: the big count of the most urgent
// state, the next session's name, a detail line and a destination.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarRender/Hub/HubPhoneControls.hpp"
#include "VazadarRender/Text/HubText.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"

namespace vazadar {

struct HubDesignStudy {
    enum class Direction { urgency, spectrum, map };
    struct Place {
        std::string name;
        int64_t waiting = 0;
        int64_t working = 0;
        uint32_t ink = 0;
        bool selected = false;
        bool operator==(const Place&) const = default;
    };

    Direction direction = Direction::urgency;
    std::optional<std::string> targetName;
    std::string destination;
    std::vector<Place> places;
    bool remote = false;
    std::optional<std::string> emptyName;
    bool production = false;
    std::optional<HubPhoneControls> phoneControls;  // the phone form of the urgency layout

    bool operator==(const HubDesignStudy&) const = default;

    // The production study of a summary.
    static HubDesignStudy fromSummary(const HubSummary& summary);
    // The study a hub draws: the owner's when set, none for the legacy layout, else the
    // summary's; a study carries the given phone controls (the keypad passes none).
    static std::optional<HubDesignStudy> chosen(const HubSummary& summary, const std::optional<HubDesignStudy>& set,
                                                bool legacyLayout, const std::optional<HubPhoneControls>& controls);

    // One piece of the spectrum layout's agent bar on the key: the bar rectangle and the
    // label slot, in design units.
    struct Segment {
        std::string label;
        uint32_t ink = 0;
        RectF bar;
        double slotX = 0;
        double slotWidth = 0;
        std::optional<AgentKind> agent;  // none for the rest segment
        bool operator==(const Segment&) const = default;
    };
    // On the key (118 x 118) or the strip (700 x 150).
    static std::vector<Segment> spectrumSegments(const HubText& text, bool strip = false);

    // Draws the key form of the study's layout (118 x 118 design units on a canvas in key points).
    static void render(Canvas& canvas, const HubText& text, const HubDesignStudy& study, const FontSet& fonts,
                       const PaletteSet& palette);
    // Draws at a pixel size: the strip form (700 x 150 design units) when width is at least
    // 2.6 times height, else the key form, scaled to fit.
    static void render(Canvas& canvas, const HubText& text, const HubDesignStudy& study, const FontSet& fonts,
                       const PaletteSet& palette, int64_t width, int64_t height);
    // The thin line under the texts of a study that is not a production study.
    static void drawPulseLine(Canvas& canvas, const HubText& text, const HubDesignStudy& study,
                              const PaletteSet& palette, const std::vector<float>& times);
    // At a pixel size: the wide line when width is more than twice the height.
    static void drawPulseLine(Canvas& canvas, const HubText& text, const HubDesignStudy& study,
                              const PaletteSet& palette, const std::vector<float>& times, int64_t width, int64_t height);
    // "99+" from 100 on.
    static std::string countText(int64_t count);
};

template <>
struct RawValueNames<HubDesignStudy::Direction> {
    using D = HubDesignStudy::Direction;
    static constexpr std::string_view typeName = "Direction";
    static constexpr RawValueTable<D, 3> table{{{D::urgency, "urgency"}, {D::spectrum, "spectrum"}, {D::map, "map"}}};
};

void hashInto(Hasher& h, const HubDesignStudy::Place& place);
void hashInto(Hasher& h, const HubDesignStudy& study);

}  // namespace vazadar
