#include "VazadarPlatform/Net/LoopbackListenerOwner.hpp"

#include <charconv>
#include <string>
#include <vector>

#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {
namespace {

constexpr std::string_view listenState = "0A";

bool acceptsLoopback(std::string_view address) {
    return address == "0100007F" || address == "00000000" || address == "00000000000000000000000000000000" ||
           address == "0000000000000000FFFF00000100007F";
}

}  // namespace

std::optional<uint32_t> parseLoopbackListenerOwner(std::string_view table, uint16_t port) {
    bool header = true;
    while (!table.empty()) {
        const auto nl = table.find('\n');
        std::string_view line = table.substr(0, nl);
        table = nl == std::string_view::npos ? std::string_view{} : table.substr(nl + 1);
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string_view> fields;
        while (!line.empty()) {
            const auto start = line.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            line.remove_prefix(start);
            const auto end = line.find(' ');
            fields.push_back(line.substr(0, end));
            line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
        }
        if (fields.size() < 8 || fields[3] != listenState) continue;
        const auto colon = fields[1].find(':');
        if (colon == std::string_view::npos || !acceptsLoopback(fields[1].substr(0, colon))) continue;
        const auto portText = fields[1].substr(colon + 1);
        unsigned value = 0;
        auto [portEnd, portError] = std::from_chars(portText.data(), portText.data() + portText.size(), value, 16);
        if (portError != std::errc() || portEnd != portText.data() + portText.size() || value != port) continue;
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
