#pragma once
// The application font: the current typeface preset at a size and weight, and the monospaced
// face for code-like text. One per application, owned by the shell and handed to the views;
// the current typeface is the last one a themed root stored. Fonts are cached under a lock.
#include <QFont>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "VazadarContracts/Settings/TypefacePreset.hpp"

class QWidget;

namespace vazadar {

class AppFonts {
public:
    // Hands `fonts` (which outlives them) to `root` and everything below it.
    static void install(QWidget* root, AppFonts* fonts);
    // The fonts of `widget` or its nearest ancestor that has them; none without.
    static AppFonts* of(const QWidget* widget);
    // The application font for `widget`, else its own font at that size and weight.
    static QFont fontFor(const QWidget* widget, double points, QFont::Weight weight);
    static QFont monoFontFor(const QWidget* widget, double points, QFont::Weight weight);

    void setCurrentTypeface(TypefacePreset preset);
    TypefacePreset currentTypeface() const;

    // The current preset's family when installed, else the application's default family.
    QFont font(double points, QFont::Weight weight) const;
    // The installed monospaced family ("Google Sans Code", else "Google Sans Mono"), else the
    // system's fixed font; not scaled with the system text size.
    QFont monoFont(double points, QFont::Weight weight) const;

private:
    mutable std::mutex lock_;
    TypefacePreset current_ = TypefacePreset::googleSansFlex;
    mutable std::map<std::tuple<TypefacePreset, int64_t, int>, QFont> cache_;
};

}  // namespace vazadar
