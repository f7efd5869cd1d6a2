#include "VazadarPlatform/Net/ProcessListeningPort.hpp"

#include <charconv>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "VazadarPlatform/Net/ProcNetTCPTable.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

std::set<uint64_t> parseListeningSocketInodes(std::string_view table, uint16_t port) {
    std::set<uint64_t> inodes;
    for (const auto& fields : ProcNetTCPTable::listeningRows(table, port)) {
        if (fields.size() < 10) continue;
        uint64_t inode = 0;
        auto [end, error] = std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), inode);
        if (error == std::errc() && end == fields[9].data() + fields[9].size() && inode != 0) inodes.insert(inode);
    }
    return inodes;
}

ListeningSockets ListeningSockets::read() {
    ListeningSockets sockets;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        // Each table keeps its header line, so the rows of both parse alike.
        if (auto table = readProcFile(path, 16 * 1024 * 1024)) sockets.tables_ += *table;
    }
    return sockets;
}

bool processListensOnPort(int32_t pid, uint16_t port) { return ListeningSockets::read().heldBy(pid, port); }

bool ListeningSockets::heldBy(int32_t pid, uint16_t port) const {
    if (pid < 1 || port == 0) return false;
    std::set<uint64_t> inodes = parseListeningSocketInodes(tables_, port);
    if (inodes.empty()) return false;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (!found) {
        dirent* entry = ::readdir(dir);
        if (!entry) break;
        if (entry->d_name[0] == '.') continue;
        char target[128];
        const std::string link = folder + "/" + entry->d_name;
        ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        std::string_view text(target, static_cast<size_t>(n));
        if (!text.starts_with("socket:[") || !text.ends_with(']')) continue;
        text = text.substr(8, text.size() - 9);
        uint64_t inode = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), inode);
        found = error == std::errc() && end == text.data() + text.size() && inodes.contains(inode);
    }
    ::closedir(dir);
    return found;
}

}  // namespace vazadar
