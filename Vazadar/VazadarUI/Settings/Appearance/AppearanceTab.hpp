#pragma once
// The Appearance page of the settings window: key style, typefaces, the state legend, keypad
// brightness, how keys are coloured (with the four state colours), the one alarm colour, the
// agent glyph and the popover layout. Controls store their settings at once; the application
// applies every change of the stored settings. The page follows changes made elsewhere (an
// import, a sync) while it is open.
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Vazadar/VazadarUI/Settings/Appearance/ColourWell.hpp"
#include "Vazadar/VazadarUI/Tasks/CoalescedCall.hpp"
#include "VazadarContracts/Palette/StateColours.hpp"
#include "VazadarContracts/Settings/PopoverLayoutPreference.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

class QSlider;

namespace vazadar {

class KitText;
class LegendCell;
class OrbImageProvider;
class Row;
class SettingsButton;
class SettingsHintRow;
class SettingsMenu;
class SettingsSegmented;
class SettingsSwitch;

class AppearanceTab final : public QWidget {
public:
    struct Options {
        // With the application: stores the layout and lays the popover out again at once.
        // None: the page stores the layout itself.
        std::function<void(PopoverLayoutPreference)> chooseLayout;
        // None: the desktop's colour dialog.
        ColourWell::Picker picker;
    };

    // One state colour row.
    struct ColourRow {
        ColourWell* well = nullptr;
        KitText* hex = nullptr;
    };

    AppearanceTab(std::shared_ptr<PreferencesStore> defaults, Options options, QWidget* parent = nullptr);
    ~AppearanceTab() override;

    // Reads the stored settings again.
    void refresh();
    // Takes `colour` for the state colour row `row` (done, working, waiting, idle).
    void pickColour(size_t row, const QColor& colour);
    void resetColours();
    // Brings the layout control up to the stored layout.
    void syncLayout();

    const StateColours& stateColours() const { return stateColours_; }
    PopoverLayoutPreference layoutChoice() const { return layoutPref_; }
    SettingsSegmented* keyStyle() const { return keyStyle_; }
    SettingsMenu* desktopTypeface() const { return desktopTypeface_; }
    SettingsMenu* keypadTypeface() const { return keypadTypeface_; }
    const std::vector<LegendCell*>& legend() const { return legend_; }
    QSlider* brightnessSlider() const { return brightness_; }
    KitText* brightnessText() const { return brightnessText_; }
    SettingsSegmented* colourKeysBy() const { return colourKeysBy_; }
    QWidget* colourEditor() const { return editor_; }
    const std::array<ColourRow, 4>& colourRows() const { return colourRows_; }
    SettingsButton* resetButton() const { return reset_; }
    Row* oneAlarmRow() const { return oneAlarmRow_; }
    SettingsSwitch* oneAlarmSwitch() const { return oneAlarm_; }
    SettingsSegmented* glyphs() const { return glyphs_; }
    SettingsHintRow* noGlyphHint() const { return noGlyphHint_; }
    SettingsMenu* layoutMenu() const { return layout_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeColourEditor(const ColourWell::Picker& picker);
    void setStateColours(const StateColours& colours);
    // The editor, captions, hint and legend after a change of the colouring or the glyphs.
    void showDependents();
    void followDefaults();
    // The slider in the kit's colours.
    void styleSlider();

    std::shared_ptr<PreferencesStore> defaults_;
    std::function<void(PopoverLayoutPreference)> chooseLayout_;
    StateColours stateColours_;
    PopoverLayoutPreference layoutPref_ = PopoverLayoutPreference::automatic;
    std::unique_ptr<OrbImageProvider> orbs_;
    SettingsSegmented* keyStyle_;
    SettingsMenu* desktopTypeface_;
    SettingsMenu* keypadTypeface_;
    std::vector<LegendCell*> legend_;
    QSlider* brightness_;
    KitText* brightnessText_;
    SettingsSegmented* colourKeysBy_;
    QWidget* editor_;
    std::array<ColourRow, 4> colourRows_;
    SettingsButton* reset_;
    Row* oneAlarmRow_;
    SettingsSwitch* oneAlarm_;
    SettingsSegmented* glyphs_;
    SettingsHintRow* noGlyphHint_;
    SettingsMenu* layout_;
    uint64_t defaultsObserver_ = 0;
    CoalescedCall followLater_{this, [this] { followDefaults(); }};
};

}  // namespace vazadar
