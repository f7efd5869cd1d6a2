#include "VazadarPlatform/Process/ProcessTerminal.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>

#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

namespace {

template <class Int>
bool readField(std::string_view& rest, Int& out) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out);
    if (ec != std::errc{}) return false;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    return true;
}

std::optional<uint32_t> ownerOf(int32_t pid) {
    struct stat st {};
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return std::nullopt;
    return st.st_uid;
}

bool nodeMatches(const std::string& path, dev_t device) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
}

}  // namespace

std::optional<ProcessTerminalStat> parseProcessTerminalStat(std::string_view text) {
    ProcessTerminalStat out;
    auto open = text.find('(');
    auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    auto head = text.substr(0, open);
    if (!readField(head, out.pid)) return std::nullopt;
    auto rest = text.substr(close + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    out.state = rest.front();
    rest.remove_prefix(1);
    int64_t device = 0;
    if (!readField(rest, out.parentPID) || !readField(rest, out.processGroup) || !readField(rest, out.session) ||
        !readField(rest, device) || !readField(rest, out.foregroundGroup))
        return std::nullopt;
    if (device < 0 || device > UINT32_MAX) return std::nullopt;
    out.terminalDevice = static_cast<uint32_t>(device);
    return out;
}

std::optional<ProcessTerminalStat> readProcessTerminalStat(int32_t pid) {
    if (pid < 1) return std::nullopt;
    auto text = readProcFile("/proc/" + std::to_string(pid) + "/stat", 4096);
    if (!text) return std::nullopt;
    return parseProcessTerminalStat(*text);
}

bool processAliveAndOwnedBy(int32_t pid, uint32_t owner) {
    auto stat = readProcessTerminalStat(pid);
    if (!stat || stat->state == 'Z' || stat->state == 'X' || stat->state == 'x') return false;
    auto uid = ownerOf(pid);
    return uid && *uid == owner;
}

std::optional<std::string> terminalDevicePath(uint32_t terminalDevice) {
    if (terminalDevice == 0) return std::nullopt;
    unsigned major = (terminalDevice >> 8) & 0xfff;
    unsigned minor = (terminalDevice & 0xff) | ((terminalDevice >> 12) & 0xfff00);
    dev_t device = makedev(major, minor);
    // Pseudo-terminal slaves: majors 136 to 143, each holding 2^20 indexes.
    if (major >= 136 && major <= 143) {
        std::string path = "/dev/pts/" + std::to_string(((major - 136) << 20) | minor);
        if (nodeMatches(path, device)) return path;
        return std::nullopt;
    }
    auto uevent = readProcFile("/sys/dev/char/" + std::to_string(major) + ":" + std::to_string(minor) + "/uevent", 4096);
    if (!uevent) return std::nullopt;
    std::string_view text = *uevent;
    constexpr std::string_view key = "DEVNAME=";
    for (size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.starts_with(key)) {
            auto name = line.substr(key.size());
            if (name.empty() || name.find("..") != std::string_view::npos) return std::nullopt;
            std::string path = "/dev/" + std::string(name);
            if (nodeMatches(path, device)) return path;
            return std::nullopt;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> readOwnedProcessEnvironment(int32_t pid, uint32_t owner, size_t limit) {
    if (pid < 2) return std::nullopt;
    auto before = ownerOf(pid);
    if (!before || *before != owner) return std::nullopt;
    auto environment = readProcFile("/proc/" + std::to_string(pid) + "/environ", limit);
    // The id may have been taken by another process while reading.
    auto after = ownerOf(pid);
    if (!environment || !after || *after != owner) return std::nullopt;
    return environment;
}

std::vector<std::string> processOpenFilePaths(int32_t pid, size_t limit) {
    std::vector<std::string> out;
    std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    char target[4096];
    while (auto* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        if (out.size() >= limit) break;
        auto link = folder + "/" + entry->d_name;
        auto length = ::readlink(link.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target) continue;
        out.emplace_back(target, static_cast<size_t>(length));
    }
    ::closedir(dir);
    return out;
}

}  // namespace vazadar
