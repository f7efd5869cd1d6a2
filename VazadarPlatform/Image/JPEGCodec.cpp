#include "VazadarPlatform/Image/JPEGCodec.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace vazadar {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    bool warned = false;
};

void onError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    longjmp(err->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0) err->warned = true;  // corrupt data
}

void silentOutput(j_common_ptr) {}

// Runs with plain locals only, so longjmp never skips a destructor.
bool encodeInto(const uint8_t* bgrx, int width, int height, int stride, int quality, unsigned char** out,
                unsigned long* outSize) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.output_message = silentOutput;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgrx + static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool decodeInto(const uint8_t* data, size_t size, int* width, int* height, uint8_t** pixels) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    err.base.output_message = silentOutput;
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
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    bool ok = encodeInto(bgrx, width, height, stride, quality, &out, &outSize);
    std::optional<std::vector<uint8_t>> result;
    if (ok && out) result.emplace(out, out + outSize);
    std::free(out);
    return result;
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
