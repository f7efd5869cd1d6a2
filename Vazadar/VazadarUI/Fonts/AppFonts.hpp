#pragma once
// The application's view fonts: registers the shipped font files with Qt and fontconfig, reads
// the chosen typeface and picks the installed fallback families. Fonts of the preset are
// cached (emptied whole at 256 entries). Qt 6.4 has no variable axes in QFont, so the Rounded
// and Condensed presets draw with the family's named weights (Condensed also narrows).
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "Vazadar/VazadarApp/DetailTiles/AppFontRegistry.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"

class QWidget;

namespace vazadar {

class AppFonts {
public:
    static constexpr size_t cacheLimit = 256;

    struct FontCacheKey {
        TypefacePreset preset = TypefacePreset::googleSansFlex;
        double size = 0;
        int weight = 400;
        bool operator==(const FontCacheKey&) const = default;
    };
    struct FontCacheKeyHash {
        size_t operator()(const FontCacheKey& key) const;
    };

    explicit AppFonts(std::shared_ptr<AppFontRegistry> registry = std::make_shared<AppFontRegistry>(),
                      AppFontRegistry::Logger log = {});

    // Hands `fonts` (which outlives them) to `root` and everything below it.
    static void install(QWidget* root, AppFonts* fonts);
    // The fonts of `widget` or its nearest ancestor that has them; none without.
    static AppFonts* of(const QWidget* widget);
    // The application font for `widget`, else its own font at that size and weight.
    static QFont fontFor(const QWidget* widget, double points, QFont::Weight weight);
    static QFont monoFontFor(const QWidget* widget, double points, QFont::Weight weight);

    // On the main thread before any widget is built; running it again is harmless. The stored
    // typeface is the setting's raw value; an unknown one leaves the preset as it is.
    void registerBundledFonts(const std::vector<std::filesystem::path>& directories,
                              const std::optional<std::string>& storedTypeface);

    // Any thread. The preset's font, else the UI family at the size, else the default font.
    QFont font(double size, QFont::Weight weight);
    // The mono family with the weight, else the system fixed font at the size and weight.
    QFont monoDigitFont(double size, QFont::Weight weight) const;

    // The nine standard weights as themselves; anything else as 400.
    static int numericWeight(int weight);
    // The family named exactly `exact`, else the first that begins with it, else `fallback`.
    static std::optional<QString> chooseFamily(const QStringList& families, const QString& exact,
                                               const QString& fallback);

    TypefacePreset preset() const;
    void setPreset(TypefacePreset preset);
    std::optional<QString> uiFamily() const;
    std::optional<QString> monoFamily() const;
    const std::shared_ptr<AppFontRegistry>& registry() const { return registry_; }
    size_t cacheCount() const;

private:
    std::optional<QFont> presetFont(TypefacePreset preset, double size, int weight) const;

    std::shared_ptr<AppFontRegistry> registry_;
    AppFontRegistry::Logger log_;
    mutable std::mutex lock_;  // the preset and families
    TypefacePreset preset_ = TypefacePreset::googleSansFlex;
    std::optional<QString> uiFamily_;
    std::optional<QString> monoFamily_;
    mutable std::mutex cacheLock_;
    std::unordered_map<FontCacheKey, QFont, FontCacheKeyHash> cache_;
};

}  // namespace vazadar
