#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"

#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

namespace vazadar {

namespace {

namespace fs = std::filesystem;

// The symbol names of the windows and the icons drawn for them.
constexpr std::pair<std::string_view, std::string_view> symbolFiles[] = {
    {"gearshape", "settings"},
    {"checkmark.circle", "circle-check"},
    {"square.grid.3x3", "grid-3x3"},
    {"circle.lefthalf.filled", "contrast"},
    {"person.2", "users"},
    {"server.rack", "server"},
    {"person", "user"},
    {"arrow.triangle.2.circlepath", "refresh-cw"},
    {"hammer", "hammer"},
    {"info.circle", "info"},
    {"chevron.down", "chevron-down"},
    {"chevron.right", "chevron-right"},
    {"terminal", "terminal"},
    {"chevron.left.forwardslash.chevron.right", "code"},
    {"z.square", "square-letter-z"},
    {"sparkles", "sparkles"},
    {"exclamationmark.triangle", "triangle-alert"},
    {"exclamationmark.circle", "circle-alert"},
    {"lock", "lock"},
    {"iphone", "smartphone"},
    {"keyboard", "keyboard"},
    {"camera", "camera"},
    {"ladybug", "bug"},
    {"arrow.up.right.square", "external-link"},
    {"questionmark.circle", "circle-question-mark"},
    {"lightbulb", "lightbulb"},
    {"hand.raised", "hand"},
    {"arrow.uturn.backward.circle", "undo-2"},
    {"plus", "plus"},
    {"ellipsis.circle", "circle-ellipsis"},
    {"figure.walk.motion", "footprints"},
    // The Agents page.
    {"arrow.up.right", "arrow-up-right"},
    {"checkmark", "check"},
    {"exclamationmark", "circle-alert"},
    {"puzzlepiece.extension", "puzzle"},
    {"arrow.clockwise.circle", "rotate-cw"},
    {"wifi.slash", "wifi-off"},
    {"checkmark.seal", "badge-check"},
    {"bolt.horizontal.circle", "zap"},
    {"doc.text.magnifyingglass", "file-search"},
    {"nosign", "ban"},
    {"circle.slash", "circle-slash"},
    {"arrow.left.and.right", "arrow-left-right"},
};

struct SymbolStore {
    std::optional<fs::path> folder;
    std::map<std::string, std::shared_ptr<QByteArray>, std::less<>> sources;  // empty: no file
};

SymbolStore& store() {
    static auto* s = new SymbolStore;
    return *s;
}

std::shared_ptr<QByteArray> source(std::string_view symbol) {
    auto& s = store();
    if (auto found = s.sources.find(symbol); found != s.sources.end()) return found->second;
    auto bytes = std::make_shared<QByteArray>();
    if (auto file = KitSymbols::fileName(symbol)) {
        QFile svg(QString::fromStdString((KitSymbols::folder() / (std::string(*file) + ".svg")).string()));
        if (svg.size() < (1 << 20) && svg.open(QIODevice::ReadOnly)) *bytes = svg.readAll();
    }
    s.sources.emplace(std::string(symbol), bytes);
    return bytes;
}

}  // namespace

std::optional<std::string_view> KitSymbols::fileName(std::string_view symbol) {
    for (const auto& [name, file] : symbolFiles)
        if (name == symbol) return file;
    return std::nullopt;
}

fs::path KitSymbols::folder() {
    if (store().folder) return *store().folder;
    if (const char* cache = std::getenv("VAZADAR_SYMBOL_CACHE"); cache && *cache) return fs::path(cache) / "icons";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "vazadar-symbols" / "icons";
    return {};
}

void KitSymbols::useFolder(std::optional<fs::path> folder) {
    store().folder = std::move(folder);
    store().sources.clear();
}

bool KitSymbols::available(std::string_view symbol) { return !source(symbol)->isEmpty(); }

bool KitSymbols::paint(QPainter& painter, std::string_view symbol, const QRectF& box, const QColor& colour,
                       double weight) {
    const auto bytes = source(symbol);
    if (bytes->isEmpty()) return false;
    // The icons draw in currentColor with strokes of 2 on a 24 grid.
    QByteArray tinted = *bytes;
    tinted.replace("currentColor", colour.name(QColor::HexRgb).toUtf8());
    if (weight != 1) tinted.replace("stroke-width=\"2\"", QByteArray("stroke-width=\"") + QByteArray::number(2 * weight) + "\"");
    QSvgRenderer renderer(tinted);
    if (!renderer.isValid()) return false;
    painter.save();
    painter.setOpacity(painter.opacity() * colour.alphaF());
    renderer.render(&painter, box);
    painter.restore();
    return true;
}

}  // namespace vazadar
