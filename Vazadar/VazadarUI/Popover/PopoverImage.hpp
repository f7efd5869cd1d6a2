#pragma once
// Cairo pictures of the render side as QImages (RGB24 and RGB32 share B, G, R, X bytes).
#include <QImage>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar::PopoverImage {

// Shares the pixels and keeps the picture alive while the QImage (or a copy) lives; null for none.
QImage wrap(const PadImageRef& image);
// A deep copy, safe to hand to another thread; null for none or a format other than RGB24/ARGB32.
QImage copy(const TileImage& image);

}  // namespace vazadar::PopoverImage
