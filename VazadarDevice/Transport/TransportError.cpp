#include "VazadarDevice/Transport/TransportError.hpp"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace vazadar {

namespace {
const char* codeName(uint32_t code) {
    switch (code) {
        case 0xE00002C5: return "exclusive access: another app holds the keypad";
        case 0xE00002E2: return "not permitted: grant access to the keypad with a udev rule (TAG+=\"uaccess\" for 046d:c354)";
        case 0xE00002CD: return "device not open";
        case 0xE00002C0: return "no such device";
        case 0xE00002ED: return "device not responding";
        case 0xE00002D6: return "I/O timeout";
        case 0xE00002EB: return "operation aborted";
        // Names of the other return codes the Linux layer produces.
        case 0xE00002BC: return "general error";
        case 0xE00002C7: return "unsupported function";
        case 0xE00002CA: return "I/O error";
        case 0: return "success";
        default: return "unknown error";
    }
}
}  // namespace

std::string TransportError::describe(int32_t code) {
    auto raw = static_cast<uint32_t>(code);
    return fmt::format("0x{:08X} {}", raw, codeName(raw));
}

int32_t TransportError::codeForErrno(int err) {
    switch (err) {
        case EACCES:
        case EPERM: return notPermitted;
        case EBUSY:
        case EWOULDBLOCK: return exclusiveAccess;
        case ENODEV:
        case ENOENT:
        case ENXIO:
        case ESHUTDOWN:
        case ENOTCONN:
        case ECONNRESET:
        case ECONNREFUSED: return noDevice;
        case EBADF: return notOpen;
        case ETIMEDOUT: return timeout;
        case ECANCELED:
        case EINTR: return aborted;
        case EOPNOTSUPP:
        case EINVAL: return unsupported;
        default: return ioError;
    }
}

TransportError TransportError::fromErrno(int err, const std::string& prefix) {
    int32_t code = codeForErrno(err);
    char buffer[128];
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return TransportError{code, prefix + describe(code) + " (" + text + ")"};
}

}  // namespace vazadar
