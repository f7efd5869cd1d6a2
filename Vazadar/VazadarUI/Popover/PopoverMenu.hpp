#pragma once
// Fills a QMenu with the popover menu's items. Titles are shown literally ('&' doubled, so
// agent text makes no mnemonics); text items are disabled entries.
#include "Vazadar/VazadarApp/Popover/PopoverMenuContents.hpp"

class QMenu;
class QString;

namespace vazadar {

namespace PopoverMenu {

// Clears `menu` and adds the items of `contents`.
void fill(QMenu& menu, const PopoverMenuContents& contents);
// `text` with every '&' doubled.
QString literalTitle(const std::string& text);

}  // namespace PopoverMenu

}  // namespace vazadar
