#pragma once
// Themes a root widget after the system appearance and the stored desktop & mobile typeface,
// and makes that typeface the application's current one.
#include <optional>
#include <string>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"

class QWidget;

namespace vazadar {

class AppFonts;

namespace SystemThemed {

// Returns the theme given to `root` and everything below it.
Theme apply(QWidget* root, bool darkAppearance, const std::optional<std::string>& storedTypeface, AppFonts& fonts);
// Without the application's fonts (none: the widgets' own faces).
Theme apply(QWidget* root, bool darkAppearance, const std::optional<std::string>& storedTypeface, AppFonts* fonts);

}  // namespace SystemThemed

}  // namespace vazadar
