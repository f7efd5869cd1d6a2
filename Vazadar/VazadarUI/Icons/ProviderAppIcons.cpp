#include "Vazadar/VazadarUI/Icons/ProviderAppIcons.hpp"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QTextStream>

#include <cstdlib>

#include "VazadarRender/Drawing/KeyGlyph.hpp"

namespace vazadar {

namespace {

constexpr qint64 desktopFileLimit = 1 << 20;

// The Icon= value of the [Desktop Entry] group, or nothing.
std::optional<QString> iconName(const QString& desktopFile) {
    QFile file(desktopFile);
    if (file.size() > desktopFileLimit || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QTextStream in(&file);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QStringLiteral("Icon="))) {
            QString value = line.mid(5).trimmed();
            if (!value.isEmpty()) return value;
        }
    }
    return std::nullopt;
}

// The largest hicolor PNG of the name, else a pixmaps PNG, under the data folders.
QImage fallbackIcon(const QString& name) {
    QImage best;
    for (const auto& directory : ProviderAppIcons::dataDirectories()) {
        const QDir hicolor(QString::fromStdString(directory) + QStringLiteral("/icons/hicolor"));
        for (const auto& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QImage image(hicolor.filePath(size + QStringLiteral("/apps/") + name + QStringLiteral(".png")));
            if (!image.isNull() && image.width() > best.width()) best = image;
        }
        if (best.isNull()) {
            QImage pixmap(QString::fromStdString(directory) + QStringLiteral("/pixmaps/") + name +
                          QStringLiteral(".png"));
            if (!pixmap.isNull()) best = pixmap;
        }
    }
    return best;
}

}  // namespace

ProviderAppIcons::ProviderAppIcons(Loader load) : load_(load ? std::move(load) : Loader(&ProviderAppIcons::appIconPNG)) {}

std::optional<std::string> ProviderAppIcons::desktopID(const AgentKind& agent) {
    if (agent == AgentKind::antigravity) return std::string("antigravity.desktop");
    return std::nullopt;
}

std::vector<std::string> ProviderAppIcons::dataDirectories() {
    std::vector<std::string> directories;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) directories.emplace_back(home);
    else if (const char* user = std::getenv("HOME"); user && *user) directories.push_back(std::string(user) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = list.find(':', start);
        std::string piece = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty()) directories.push_back(std::move(piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return directories;
}

std::optional<std::string> ProviderAppIcons::appIconPNG(const std::string& desktopID, int pixels) {
    if (desktopID.find('/') != std::string::npos) return std::nullopt;
    std::optional<QString> name;
    for (const auto& directory : dataDirectories()) {
        const QString file = QString::fromStdString(directory + "/applications/" + desktopID);
        if (QFileInfo(file).isFile()) {
            name = iconName(file);
            break;
        }
    }
    if (!name) return std::nullopt;
    QImage image;
    if (QDir::isAbsolutePath(*name)) {
        image = QImage(*name);
    } else {
        const QIcon themed = QIcon::fromTheme(*name);
        if (!themed.isNull()) image = themed.pixmap(512, 512).toImage();
        if (image.isNull()) image = fallbackIcon(*name);
    }
    if (image.isNull()) return std::nullopt;
    return pngData(image, pixels);
}

std::optional<std::string> ProviderAppIcons::pngData(const QImage& image, int pixels) {
    if ((pixels != 28 && pixels != 56) || image.isNull()) return std::nullopt;
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(0, 0, pixels, pixels), image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "PNG")) return std::nullopt;
    return std::string(bytes.constData(), size_t(bytes.size()));
}

ProviderIconProviding::IconMap ProviderAppIcons::fill(int pixels) {
    IconMap map;
    for (const auto& agent : AgentKind::builtIns()) {
        auto id = desktopID(agent);
        if (!id) continue;
        if (auto png = load_(*id, pixels)) map[agent] = std::move(*png);
    }
    return map;
}

std::pair<ProviderIconProviding::IconMap, ProviderIconProviding::IconMap> ProviderAppIcons::adapterIcons(
    const std::vector<AdapterAppIcon>& adapters) {
    const auto ofSize = [](const std::optional<std::string>& png, uint32_t pixels) -> std::optional<std::string> {
        if (!png) return std::nullopt;
        const auto declared = KeyGlyph::pngDeclaredSize(*png);
        if (!declared || declared->first != pixels || declared->second != pixels) return std::nullopt;
        return png;
    };
    std::pair<IconMap, IconMap> out;
    for (const auto& adapter : adapters) {
        std::optional<std::string> small = adapter.png28, large = adapter.png56;
        if (adapter.appID) {
            auto cached = cachedApplications_.find(*adapter.appID);
            if (cached == cachedApplications_.end()) {
                AppPair pair{load_(*adapter.appID, 28), load_(*adapter.appID, 56)};
                if (pair.keypad28 || pair.detail56) cached = cachedApplications_.emplace(*adapter.appID, pair).first;
            }
            if (cached != cachedApplications_.end()) {
                if (cached->second.keypad28) small = cached->second.keypad28;
                if (cached->second.detail56) large = cached->second.detail56;
            }
        }
        if (auto png = ofSize(small, 28)) out.first.insert_or_assign(adapter.agent, std::move(*png));
        if (auto png = ofSize(large, 56)) out.second.insert_or_assign(adapter.agent, std::move(*png));
    }
    return out;
}

ProviderIconProviding::IconMap ProviderAppIcons::icons(bool enabled, const std::vector<AdapterAppIcon>& adapters) {
    if (!enabled) {
        cached_.reset();
        cachedRetina_.reset();
        return {};
    }
    if (!cached_) cached_ = fill(28);
    IconMap merged = *cached_;
    merged.merge(adapterIcons(adapters).first);  // a built-in icon wins
    return merged;
}

ProviderIconProviding::IconMap ProviderAppIcons::retinaIcons(bool enabled, const std::vector<AdapterAppIcon>& adapters) {
    if (!enabled) {
        cachedRetina_.reset();
        return {};
    }
    if (!cachedRetina_) cachedRetina_ = fill(56);
    IconMap merged = *cachedRetina_;
    merged.merge(adapterIcons(adapters).second);
    return merged;
}

}  // namespace vazadar
