#include "Vazadar/VazadarUI/Kit/AppFonts.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

#include <cmath>

#include "VazadarRender/Text/TypefacePresetFonts.hpp"

namespace vazadar {

namespace {

std::optional<QString> installedFamily(std::initializer_list<QString> prefixes) {
    const QStringList families = QFontDatabase::families();
    for (const auto& prefix : prefixes) {
        if (families.contains(prefix)) return prefix;
        for (const auto& family : families)
            if (family.startsWith(prefix)) return family;
    }
    return std::nullopt;
}

constexpr const char* fontsProperty = "vazadarAppFonts";

}  // namespace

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
    if (const auto* fonts = of(widget)) return fonts->font(points, weight);
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont AppFonts::monoFontFor(const QWidget* widget, double points, QFont::Weight weight) {
    if (const auto* fonts = of(widget)) return fonts->monoFont(points, weight);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

void AppFonts::setCurrentTypeface(TypefacePreset preset) {
    std::lock_guard guard(lock_);
    current_ = preset;
}

TypefacePreset AppFonts::currentTypeface() const {
    std::lock_guard guard(lock_);
    return current_;
}

QFont AppFonts::font(double points, QFont::Weight weight) const {
    std::lock_guard guard(lock_);
    const auto key = std::tuple(current_, int64_t(std::llround(points * 100)), int(weight));
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    QFont font = QGuiApplication::font();
    const QString family = QString::fromUtf8(familyName(current_).data(), qsizetype(familyName(current_).size()));
    if (QFontDatabase::families().contains(family)) font.setFamily(family);
    font.setPointSizeF(points);
    font.setWeight(weight);
    cache_.emplace(key, font);
    return font;
}

QFont AppFonts::monoFont(double points, QFont::Weight weight) const {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (auto family = installedFamily({QStringLiteral("Google Sans Code"), QStringLiteral("Google Sans Mono")}))
        font.setFamily(*family);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

}  // namespace vazadar
