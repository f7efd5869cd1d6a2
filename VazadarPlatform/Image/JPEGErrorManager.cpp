#include "VazadarPlatform/Image/JPEGErrorManager.hpp"

namespace vazadar {

extern "C" {
static void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JPEGErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    longjmp(err->jump, 1);
}

static void jpegEmitMessage(j_common_ptr info, int level) {
    auto* err = reinterpret_cast<JPEGErrorManager*>(info->err);
    if (level < 0) err->warned = true;  // corrupt data
}

static void jpegOutputMessage(j_common_ptr info) {
    auto* err = reinterpret_cast<JPEGErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
}
}

void installJPEGErrorManager(j_common_ptr info, JPEGErrorManager& manager) {
    info->err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = jpegErrorExit;
    manager.pub.emit_message = jpegEmitMessage;
    manager.pub.output_message = jpegOutputMessage;
    manager.message[0] = 0;
    manager.warned = false;
}

}  // namespace vazadar
