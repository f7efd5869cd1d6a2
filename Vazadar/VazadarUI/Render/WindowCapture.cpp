#include "Vazadar/VazadarUI/Render/WindowCapture.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

QImage WindowCapture::capture(QWidget& window, QSize size) {
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.resize(size);
    window.show();
    // Layouts run on posted events; deferred deletions of replaced pages too.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (auto* layout = window.layout()) layout->activate();
    }
    window.resize(size);
    return window.grab().toImage();
}

std::expected<void, std::string> WindowCapture::savePNG(QWidget& window, QSize size, const std::filesystem::path& file) {
    return savePNG(capture(window, size), file);
}

std::expected<void, std::string> WindowCapture::savePNG(const QImage& image, const std::filesystem::path& file) {
    if (image.isNull()) return std::unexpected("The window could not be painted, so no picture was written.");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::unexpected("The picture could not be encoded as PNG; nothing was written.");
    auto written = writeFileAtomically(file, std::string_view(bytes.constData(), size_t(bytes.size())), {.mode = 0644});
    if (!written) return std::unexpected(written.error().message);
    return {};
}

}  // namespace vazadar
