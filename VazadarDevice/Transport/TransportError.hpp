#pragma once
#include <cstdint>
#include <string>

namespace vazadar {

// The failure of a transport open, write or USB re-enumeration. `code` keeps the keypad
// driver's return-code space (0xE00002xx) so texts and problem matching stay the same on
// every platform; errno values are mapped onto it by `fromErrno`.
struct TransportError {
    int32_t code = 0;
    std::string message;

    static constexpr int32_t generalError = static_cast<int32_t>(0xE00002BC);
    static constexpr int32_t noDevice = static_cast<int32_t>(0xE00002C0);
    static constexpr int32_t exclusiveAccess = static_cast<int32_t>(0xE00002C5);
    static constexpr int32_t unsupported = static_cast<int32_t>(0xE00002C7);
    static constexpr int32_t ioError = static_cast<int32_t>(0xE00002CA);
    static constexpr int32_t notOpen = static_cast<int32_t>(0xE00002CD);
    static constexpr int32_t timeout = static_cast<int32_t>(0xE00002D6);
    static constexpr int32_t notPermitted = static_cast<int32_t>(0xE00002E2);
    static constexpr int32_t aborted = static_cast<int32_t>(0xE00002EB);
    static constexpr int32_t notResponding = static_cast<int32_t>(0xE00002ED);

    // "0x%08X" followed by a blank and the code's name.
    static std::string describe(int32_t code);
    // The return code an errno value stands for (permission, busy, gone, not open,
    // timed out, everything else I/O).
    static int32_t codeForErrno(int err);
    // A failure built from errno: the mapped code, and `prefix` + describe(code) + " (" + strerror + ")".
    static TransportError fromErrno(int err, const std::string& prefix);

    const std::string& description() const { return message; }
    bool operator==(const TransportError&) const = default;
};

}  // namespace vazadar
