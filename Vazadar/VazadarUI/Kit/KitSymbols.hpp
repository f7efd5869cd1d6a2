#pragma once
// The symbol images the windows name (the system symbol names of the agents' glyphs and of
// the settings tabs), drawn from the SVG icons scripts/install-deps installs: one table maps
// each name to its file. A name without a file, or a missing file, draws nothing. Main thread.
#include <QColor>
#include <QRectF>
#include <QString>

#include <filesystem>
#include <optional>
#include <string_view>

class QPainter;

namespace vazadar {

struct KitSymbols {
    KitSymbols() = delete;

    // The file name of a symbol name; none for a name the table does not have.
    static std::optional<std::string_view> fileName(std::string_view symbol);
    // Where the SVG files are: ${VAZADAR_SYMBOL_CACHE:-$HOME/.cache/vazadar-symbols}/icons,
    // unless `useFolder` named another.
    static std::filesystem::path folder();
    static void useFolder(std::optional<std::filesystem::path> folder);
    // Whether the symbol's image can be drawn.
    static bool available(std::string_view symbol);
    // Draws the symbol's outline in `colour`, fitted into `box`; `weight` thickens strokes (1
    // regular, more for bolder). False when it has no image.
    static bool paint(QPainter& painter, std::string_view symbol, const QRectF& box, const QColor& colour,
                      double weight = 1);
};

}  // namespace vazadar
