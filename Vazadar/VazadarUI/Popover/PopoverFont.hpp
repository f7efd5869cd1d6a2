#pragma once
// The popover's fonts: the interface font at a size in points and a weight, and the code font
// (the system's fixed-pitch design).
#include <QFont>

namespace vazadar::PopoverFont {

QFont app(double size, QFont::Weight weight);
QFont code(double size, QFont::Weight weight = QFont::Normal);

}  // namespace vazadar::PopoverFont
