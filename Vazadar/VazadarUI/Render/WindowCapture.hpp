#pragma once
// Pictures of windows: a window laid out at a size, painted with its children and written as
// a PNG file (atomically). Main thread.
#include <QImage>
#include <QSize>

#include <expected>
#include <filesystem>
#include <string>

class QWidget;

namespace vazadar {

struct WindowCapture {
    WindowCapture() = delete;

    // Resizes `window` to `size`, lets its layouts settle and paints it.
    static QImage capture(QWidget& window, QSize size);
    // The same, written to `file`; the error is a whole sentence.
    static std::expected<void, std::string> savePNG(QWidget& window, QSize size, const std::filesystem::path& file);
    static std::expected<void, std::string> savePNG(const QImage& image, const std::filesystem::path& file);
};

}  // namespace vazadar
