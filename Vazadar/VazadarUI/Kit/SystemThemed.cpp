#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"

#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"

namespace vazadar {

Theme SystemThemed::apply(QWidget* root, bool darkAppearance, const std::optional<std::string>& storedTypeface,
                          AppFonts& fonts) {
    return apply(root, darkAppearance, storedTypeface, &fonts);
}

Theme SystemThemed::apply(QWidget* root, bool darkAppearance, const std::optional<std::string>& storedTypeface,
                          AppFonts* fonts) {
    const Theme theme = Theme::system(darkAppearance, storedTypeface);
    if (fonts) fonts->setPreset(theme.typeface);
    Theme::set(root, theme);
    return theme;
}

}  // namespace vazadar
