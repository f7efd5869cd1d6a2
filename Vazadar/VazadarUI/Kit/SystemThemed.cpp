#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"

#include "Vazadar/VazadarUI/Kit/AppFonts.hpp"

namespace vazadar {

Theme SystemThemed::apply(QWidget* root, bool darkAppearance, const std::optional<std::string>& storedTypeface,
                          AppFonts& fonts) {
    const Theme theme = Theme::system(darkAppearance, storedTypeface);
    fonts.setCurrentTypeface(theme.typeface);
    Theme::set(root, theme);
    return theme;
}

}  // namespace vazadar
