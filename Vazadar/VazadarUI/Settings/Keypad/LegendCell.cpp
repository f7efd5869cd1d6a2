#include "Vazadar/VazadarUI/Settings/Keypad/LegendCell.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Text/SessionActivityWords.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Orbs/OrbImageView.hpp"

namespace vazadar {

namespace {

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

}  // namespace

OrbImageState LegendCell::orbState(KeypadTheme keypadTheme, SessionActivity state, const AdapterPaletteSpec& palette) {
    OrbImageState orb = OrbImageView::defaultState();
    orb.theme = keypadTheme;
    orb.palette = palette;
    orb.activity = state;
    orb.pixels = 92;
    // Each activity its own renderer: one renderer drawing one session through twelve
    // activities would draw the passage from one to the next instead of the activity.
    orb.identityID = "legend-" + std::string(toString(state));
    return orb;
}

LegendCell::LegendCell(OrbImageProvider* provider, KeypadTheme keypadTheme, SessionActivity state,
                       const AdapterPaletteSpec& palette, QWidget* parent)
    : QWidget(parent),
      activity_(state),
      orb_(new OrbImageView(provider, this)),
      title_(new KitText(text(SessionActivityWords::title(state)), {12, QFont::DemiBold},
                         [](const Theme& t) { return t.text; }, this)),
      caption_(new KitText(text(SessionActivityWords::motionCaption(state)), {10.5, QFont::Normal, true},
                           [](const Theme& t) { return t.dim; }, this)) {
    orb_->setFixedSize(46, 46);
    orb_->setStill(true);
    orb_->setUsesFixedRasterSize(false);
    orb_->setState(orbState(keypadTheme, state, palette));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(orb_, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(title_);
    words->addWidget(caption_);
    row->addLayout(words);
    row->addStretch(1);
}

void LegendCell::setLook(KeypadTheme keypadTheme, const AdapterPaletteSpec& palette) {
    const auto next = orbState(keypadTheme, activity_, palette);
    if (next == orb_->state()) return;
    orb_->setState(next);
}

}  // namespace vazadar
