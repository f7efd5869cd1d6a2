#include "VazadarPlatform/Image/JPEGCodec.hpp"

#include <cstdlib>

#include "VazadarPlatform/Image/JPEGCompressor.hpp"
#include "VazadarPlatform/Image/JPEGErrorManager.hpp"

namespace vazadar {

namespace {

bool decodeInto(const uint8_t* data, size_t size, int* width, int* height, uint8_t** pixels) {
    jpeg_decompress_struct cinfo;
    JPEGErrorManager err;
    installJPEGErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), err);
    *pixels = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(*pixels);
        *pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    size_t rowBytes = static_cast<size_t>(cinfo.output_width) * 3;
    *pixels = static_cast<uint8_t*>(std::malloc(rowBytes * cinfo.output_height + 1));
    if (!*pixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = *pixels + static_cast<size_t>(cinfo.output_scanline) * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (err.warned) {
        std::free(*pixels);
        *pixels = nullptr;
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> encodeJPEG(const uint8_t* bgrx, int width, int height, int stride, int quality) {
    if (!bgrx || width <= 0 || height <= 0 || stride < width * 4) return std::nullopt;
    JPEGCompressor compressor({.width = width, .height = height});
    auto encoded = compressor.encode(bgrx, static_cast<size_t>(stride), quality, true);
    if (!encoded) return std::nullopt;
    return std::vector<uint8_t>(encoded->begin(), encoded->end());
}

std::optional<DecodedImage> decodeJPEG(std::span<const uint8_t> jpeg) {
    if (jpeg.empty()) return std::nullopt;
    int width = 0, height = 0;
    uint8_t* pixels = nullptr;
    if (!decodeInto(jpeg.data(), jpeg.size(), &width, &height, &pixels)) return std::nullopt;
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    std::free(pixels);
    return image;
}

}  // namespace vazadar
