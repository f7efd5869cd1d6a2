#include "VazadarPlatform/Net/LoopbackListenerOwner.hpp"

#include <charconv>
#include <string>
#include <vector>

#include "VazadarPlatform/Net/ProcNetTCPTable.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {
namespace {

bool acceptsLoopback(std::string_view address) {
    return address == "0100007F" || address == "00000000" || address == "00000000000000000000000000000000" ||
           address == "0000000000000000FFFF00000100007F";
}

}  // namespace

std::optional<uint32_t> parseLoopbackListenerOwner(std::string_view table, uint16_t port) {
    for (const auto& fields : ProcNetTCPTable::listeningRows(table, port)) {
        if (!acceptsLoopback(fields[1].substr(0, fields[1].find(':')))) continue;
        uint32_t uid = 0;
        auto [uidEnd, uidError] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
        if (uidError != std::errc() || uidEnd != fields[7].data() + fields[7].size()) continue;
        return uid;
    }
    return std::nullopt;
}

std::optional<uint32_t> loopbackListenerOwner(uint16_t port) {
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        if (auto table = readProcFile(path, 16 * 1024 * 1024)) {
            if (auto uid = parseLoopbackListenerOwner(*table, port)) return uid;
        }
    }
    return std::nullopt;
}

}  // namespace vazadar
