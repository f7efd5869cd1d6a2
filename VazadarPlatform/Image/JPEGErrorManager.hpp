#pragma once
// libjpeg's error manager for this layer: errors jump back to the caller's setjmp with the
// message kept; warnings (corrupt data) are noted, nothing is printed. Only the JPEG
// sources of VazadarPlatform include this.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vazadar {

struct JPEGErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool warned;
};

// Points `info->err` at `manager` with the handlers above.
void installJPEGErrorManager(j_common_ptr info, JPEGErrorManager& manager);

}  // namespace vazadar
