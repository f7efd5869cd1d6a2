#pragma once
// What the Agents page's widgets share: an agent's palette from the settings palette cache,
// its chip colours as Qt colours, and a plain text or symbol built in one call.
#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Agents/AgentPaneModel.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {

struct Theme;

struct AgentsPageStyle {
    AgentsPageStyle() = delete;

    static std::shared_ptr<const OrbPalette> palette(const AdapterPaletteSpec& spec);
    static QColor rgb(uint32_t colour);
    static QColor glow(const OrbPalette& palette, SessionActivity activity);
    // The tag colour for the theme; the theme's faint colour when the palette has none.
    static QColor tag(const OrbPalette& palette, SessionActivity activity, const Theme& theme);

    static QString q(const std::string& text) { return QString::fromStdString(text); }
    // A kit symbol in a fixed colour.
    static QWidget* symbol(const std::string& name, double points, QColor colour);
    static KitText* text(const std::string& text, double points, KitText::ColourRole colour,
                         QFont::Weight weight = QFont::Normal, bool mono = false, bool wraps = false);
};

// A widget that paints a rounded panel behind its children: fill and inside border.
class TintedPanel : public QWidget {
public:
    struct Look {
        double radius = 10;
        QColor fill;
        QColor border;
        double borderWidth = 1;
    };
    explicit TintedPanel(Look look, QWidget* parent = nullptr) : QWidget(parent), look_(std::move(look)) {}
    void setLook(Look look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

}  // namespace vazadar
