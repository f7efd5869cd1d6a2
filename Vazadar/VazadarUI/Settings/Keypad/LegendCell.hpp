#pragma once
// One entry of the session activity legend: a still orb of the activity in the given key
// style and palette, the activity's word and the description of its orb's motion.
#include <QWidget>

#include "Vazadar/VazadarApp/DetailTiles/OrbImageState.hpp"

namespace vazadar {

class KitText;
class OrbImageProvider;
class OrbImageView;

class LegendCell final : public QWidget {
public:
    LegendCell(OrbImageProvider* provider, KeypadTheme keypadTheme, SessionActivity state,
               const AdapterPaletteSpec& palette, QWidget* parent = nullptr);

    // The orb of `state`: 92 pixels, from the distant past, of a local Claude Code session.
    static OrbImageState orbState(KeypadTheme keypadTheme, SessionActivity state, const AdapterPaletteSpec& palette);
    // Draws the same activity in another key style or palette.
    void setLook(KeypadTheme keypadTheme, const AdapterPaletteSpec& palette);
    OrbImageView* orb() const { return orb_; }
    KitText* title() const { return title_; }
    KitText* caption() const { return caption_; }

private:
    SessionActivity activity_;
    OrbImageView* orb_;
    KitText* title_;
    KitText* caption_;
};

}  // namespace vazadar
