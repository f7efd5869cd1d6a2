#include "VazadarPlatform/Net/LoopbackListeningPorts.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

namespace {

template <class T>
bool hexValue(std::string_view text, T& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

constexpr size_t tableLimit = 16 * 1024 * 1024;
constexpr size_t maxDescriptors = 1024 * 1024;

}  // namespace

std::map<uint64_t, uint16_t> parseLoopbackListeningSockets(std::string_view table) {
    std::map<uint64_t, uint16_t> sockets;
    bool header = true;
    while (!table.empty()) {
        auto nl = table.find('\n');
        std::string_view line = table.substr(0, nl);
        table = nl == std::string_view::npos ? std::string_view{} : table.substr(nl + 1);
        if (header) {
            header = false;
            continue;
        }
        std::string_view fields[10];
        size_t count = 0;
        while (!line.empty() && count < 10) {
            auto start = line.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            line.remove_prefix(start);
            auto end = line.find(' ');
            fields[count++] = line.substr(0, end);
            line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
        }
        if (count < 10 || fields[3] != "0A") continue;
        auto local = fields[1];
        auto colon = local.find(':');
        // The address is the 32-bit value in host order: 127.0.0.1 reads "0100007F" here.
        if (colon != 8 || local.substr(0, 8) != "0100007F") continue;
        unsigned port = 0;
        uint64_t inode = 0;
        if (!hexValue(local.substr(9), port) || port < 1024 || port > 65535) continue;
        auto [end, error] = std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), inode);
        if (error != std::errc() || end != fields[9].data() + fields[9].size() || inode == 0) continue;
        sockets[inode] = static_cast<uint16_t>(port);
    }
    return sockets;
}

std::vector<uint16_t> listeningLoopbackPorts(int32_t pid) {
    std::vector<uint16_t> ports;
    if (pid < 1) return ports;
    std::string base = "/proc/" + std::to_string(pid);
    auto table = readProcFile(base + "/net/tcp", tableLimit);
    if (!table) return ports;
    auto sockets = parseLoopbackListeningSockets(*table);
    if (sockets.empty()) return ports;
    DIR* dir = ::opendir((base + "/fd").c_str());
    if (!dir) return ports;
    size_t seen = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        if (++seen > maxDescriptors) break;
        char target[64];
        std::string link = base + "/fd/" + entry->d_name;
        ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        if (n <= 0) continue;
        std::string_view text(target, static_cast<size_t>(n));
        if (!text.starts_with("socket:[") || !text.ends_with(']')) continue;
        text = text.substr(8, text.size() - 9);
        uint64_t inode = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), inode);
        if (error != std::errc() || end != text.data() + text.size()) continue;
        if (auto found = sockets.find(inode); found != sockets.end()) ports.push_back(found->second);
    }
    ::closedir(dir);
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

}  // namespace vazadar
