#include "VazadarSessions/Sources/Adapter/AdapterIconNormalizer.hpp"

#include <cairo.h>

#include <algorithm>
#include <memory>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"

namespace vazadar::AdapterIconNormalizer {

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Failure invalid() { return Failure{"invalid_field"}; }

struct Reader {
    std::string_view bytes;
    size_t offset = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(reader->bytes.data() + reader->offset, length, data);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::string*>(closure);
    if (out->size() + length > maxRenderedBytes + 1) return CAIRO_STATUS_WRITE_ERROR;
    out->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::expected<std::string, Failure> render(cairo_surface_t* source, int side, int size) {
    Surface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy);
    if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return std::unexpected(invalid());
    cairo_t* cr = cairo_create(target.get());
    cairo_scale(cr, static_cast<double>(size) / side, static_cast<double>(size) / side);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!drawn) return std::unexpected(invalid());
    std::string png;
    if (cairo_surface_write_to_png_stream(target.get(), writeChunk, &png) != CAIRO_STATUS_SUCCESS) {
        if (png.size() > maxRenderedBytes) return std::unexpected(Failure{"limit_exceeded"});
        return std::unexpected(invalid());
    }
    if (png.size() > maxRenderedBytes) return std::unexpected(Failure{"limit_exceeded"});
    return png;
}

}  // namespace

uint32_t bigEndianUInt32(std::string_view bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

std::expected<Icon, Failure> normalize(std::string_view base64) {
    if (base64.size() > maxBase64Bytes) return std::unexpected(Failure{"limit_exceeded"});
    if (base64.empty()) return std::unexpected(invalid());
    for (unsigned char c : base64)
        if (c >= 0x80) return std::unexpected(invalid());
    auto decoded = base64Decode(base64);
    if (!decoded || decoded->empty()) return std::unexpected(invalid());
    const std::string& bytes = *decoded;
    if (bytes.size() > maxPNGBytes) return std::unexpected(Failure{"limit_exceeded"});
    static constexpr std::string_view signature{"\x89PNG\r\n\x1a\n", 8};
    if (bytes.size() < 33 || std::string_view(bytes).substr(0, 8) != signature || bigEndianUInt32(bytes, 8) != 13 ||
        std::string_view(bytes).substr(12, 4) != "IHDR")
        return std::unexpected(invalid());
    uint32_t width = bigEndianUInt32(bytes, 16), height = bigEndianUInt32(bytes, 20);
    if (width != height || width < 16 || width > 256) return std::unexpected(invalid());

    Reader reader{bytes};
    Surface source(cairo_image_surface_create_from_png_stream(readChunk, &reader), cairo_surface_destroy);
    if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(source.get()) != static_cast<int>(width) ||
        cairo_image_surface_get_height(source.get()) != static_cast<int>(height))
        return std::unexpected(invalid());
    auto png28 = render(source.get(), static_cast<int>(width), 28);
    if (!png28) return std::unexpected(png28.error());
    auto png56 = render(source.get(), static_cast<int>(width), 56);
    if (!png56) return std::unexpected(png56.error());
    return Icon{std::move(*png28), std::move(*png56), sha256Hex(bytes)};
}

}  // namespace vazadar::AdapterIconNormalizer
