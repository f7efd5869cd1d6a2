#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Text/TypefacePresetFonts.hpp"

namespace vazadar {

namespace fs = std::filesystem;

size_t AppFonts::FontCacheKeyHash::operator()(const FontCacheKey& key) const {
    size_t h = std::hash<std::string_view>{}(toString(key.preset));
    h = h * 31 + std::hash<double>{}(key.size);
    return h * 31 + std::hash<int>{}(key.weight);
}

namespace {
constexpr const char* fontsProperty = "vazadarAppFonts";
}  // namespace

AppFonts::AppFonts(std::shared_ptr<AppFontRegistry> registry, AppFontRegistry::Logger log)
    : registry_(std::move(registry)), log_(std::move(log)) {}

void AppFonts::install(QWidget* root, AppFonts* fonts) {
    root->setProperty(fontsProperty, QVariant::fromValue(static_cast<void*>(fonts)));
}

AppFonts* AppFonts::of(const QWidget* widget) {
    for (auto* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(fontsProperty);
        if (value.isValid()) return static_cast<AppFonts*>(value.value<void*>());
    }
    return nullptr;
}

QFont AppFonts::fontFor(const QWidget* widget, double points, QFont::Weight weight) {
    if (auto* fonts = of(widget)) return fonts->font(points, weight);
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont AppFonts::monoFontFor(const QWidget* widget, double points, QFont::Weight weight) {
    if (const auto* fonts = of(widget)) return fonts->monoDigitFont(points, weight);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

void AppFonts::registerBundledFonts(const std::vector<fs::path>& directories,
                                    const std::optional<std::string>& storedTypeface) {
    const AppFontRegistry::Registrar qt = [](const fs::path& file) -> std::optional<std::string> {
        if (QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) < 0)
            return std::string("Qt could not read the font file.");
        return std::nullopt;
    };
    const AppFontRegistry::Registrar fontconfig = [](const fs::path& file) { return registerFontFile(file); };
    registry_->registerFonts(directories, {qt, fontconfig}, log_);

    std::optional<TypefacePreset> stored;
    if (storedTypeface) stored = fromString<TypefacePreset>(*storedTypeface);
    const QStringList families = QFontDatabase::families();
    auto ui = chooseFamily(families, QStringLiteral("Google Sans Flex"), QStringLiteral("Google Sans"));
    auto mono = chooseFamily(families, QStringLiteral("Google Sans Code"), QStringLiteral("Google Sans Mono"));
    TypefacePreset preset;
    {
        std::lock_guard guard(lock_);
        if (stored) preset_ = *stored;
        uiFamily_ = ui;
        monoFamily_ = mono;
        preset = preset_;
    }
    if (log_)
        log_("fonts: ui=" + (ui ? ui->toStdString() : std::string("system")) +
             " mono=" + (mono ? mono->toStdString() : std::string("system mono")) + " preset=" +
             std::string(toString(preset)) + " (" + std::to_string(registry_->registeredCount()) + " files)");
}

QFont AppFonts::font(double size, QFont::Weight weight) {
    const int w = numericWeight(weight);
    const FontCacheKey key{preset(), size, w};
    {
        std::lock_guard guard(cacheLock_);
        if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    }
    if (auto made = presetFont(key.preset, size, w)) {
        std::lock_guard guard(cacheLock_);
        if (cache_.size() >= cacheLimit) cache_.clear();
        cache_.insert_or_assign(key, *made);
        return *made;
    }
    QFont fallback;
    if (auto family = uiFamily()) fallback = QFont(*family);
    fallback.setPointSizeF(size > 0 ? size : 1);
    fallback.setWeight(weight);
    return fallback;
}

QFont AppFonts::monoDigitFont(double size, QFont::Weight weight) const {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (auto family = monoFamily()) {
        QFont candidate(*family);
        if (QFontInfo(candidate).family() == *family) font = candidate;
    }
    font.setPointSizeF(size > 0 ? size : 1);
    font.setWeight(weight);
    return font;
}

std::optional<QFont> AppFonts::presetFont(TypefacePreset preset, double size, int weight) const {
    const QString family = QString::fromUtf8(familyName(preset).data(), qsizetype(familyName(preset).size()));
    QFont font(family);
    font.setPointSizeF(size > 0 ? size : 1);
    font.setWeight(QFont::Weight(weight));
    if (preset == TypefacePreset::googleSansFlexCondensed) font.setStretch(QFont::Condensed);
    if (QFontInfo(font).family() != family) return std::nullopt;
    return font;
}

int AppFonts::numericWeight(int weight) {
    switch (weight) {
        case 100: case 200: case 300: case 400: case 500: case 600: case 700: case 800: case 900:
            return weight;
        default:
            return 400;
    }
}

std::optional<QString> AppFonts::chooseFamily(const QStringList& families, const QString& exact,
                                              const QString& fallback) {
    if (families.contains(exact)) return exact;
    for (const auto& family : families)
        if (family.startsWith(exact)) return family;
    if (families.contains(fallback)) return fallback;
    return std::nullopt;
}

TypefacePreset AppFonts::preset() const {
    std::lock_guard guard(lock_);
    return preset_;
}

void AppFonts::setPreset(TypefacePreset preset) {
    std::lock_guard guard(lock_);
    preset_ = preset;
}

std::optional<QString> AppFonts::uiFamily() const {
    std::lock_guard guard(lock_);
    return uiFamily_;
}

std::optional<QString> AppFonts::monoFamily() const {
    std::lock_guard guard(lock_);
    return monoFamily_;
}

size_t AppFonts::cacheCount() const {
    std::lock_guard guard(cacheLock_);
    return cache_.size();
}

}  // namespace vazadar
