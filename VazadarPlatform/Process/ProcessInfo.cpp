#include "VazadarPlatform/Process/ProcessInfo.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <charconv>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

namespace {

template <class I>
bool parseInteger(std::string_view text, I& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::optional<ProcessStat> parseProcessStat(std::string_view text) {
    auto open = text.find('(');
    auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    ProcessStat stat;
    std::string_view pidText = text.substr(0, open);
    while (!pidText.empty() && pidText.back() == ' ') pidText.remove_suffix(1);
    if (!parseInteger(pidText, stat.pid)) return std::nullopt;

    // Field 3 onwards, space separated.
    std::string_view rest = text.substr(close + 1);
    int field = 2;
    size_t pos = 0;
    bool haveState = false, haveParent = false, haveStart = false;
    while (pos < rest.size() && field < 22) {
        while (pos < rest.size() && rest[pos] == ' ') ++pos;
        if (pos >= rest.size()) break;
        size_t end = rest.find_first_of(" \n", pos);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view token = rest.substr(pos, end - pos);
        ++field;
        if (field == 3) {
            if (token.size() != 1) return std::nullopt;
            stat.state = token[0];
            haveState = true;
        } else if (field == 4) {
            if (!parseInteger(token, stat.parentPID)) return std::nullopt;
            haveParent = true;
        } else if (field == 5) {
            if (!parseInteger(token, stat.processGroupID)) return std::nullopt;
        } else if (field == 22) {
            if (!parseInteger(token, stat.startTicks)) return std::nullopt;
            haveStart = true;
        }
        pos = end;
    }
    if (!haveState || !haveParent || !haveStart) return std::nullopt;
    return stat;
}

uint32_t effectiveUserID() { return static_cast<uint32_t>(::geteuid()); }

std::optional<std::string> readProcFile(const std::string& path, size_t limit) {
    UniqueFD fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd) return std::nullopt;
    std::string out;
    char buffer[16384];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > limit) {
            ok = false;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    if (!ok) return std::nullopt;
    return out;
}

std::optional<ProcessStat> readProcessStat(int32_t pid) {
    if (pid < 1) return std::nullopt;
    auto text = readProcFile("/proc/" + std::to_string(pid) + "/stat", 64 * 1024);
    if (!text) return std::nullopt;
    return parseProcessStat(*text);
}

std::optional<int64_t> bootTimeSeconds() {
    static std::once_flag once;
    static std::optional<int64_t> value;
    std::call_once(once, [] {
        auto text = readProcFile("/proc/stat", 4 * 1024 * 1024);
        if (!text) return;
        std::string_view view = *text;
        size_t pos = 0;
        while (pos < view.size()) {
            size_t end = view.find('\n', pos);
            if (end == std::string_view::npos) end = view.size();
            std::string_view line = view.substr(pos, end - pos);
            if (line.starts_with("btime ")) {
                int64_t seconds = 0;
                if (parseInteger(line.substr(6), seconds) && seconds > 0) value = seconds;
                return;
            }
            pos = end + 1;
        }
    });
    return value;
}

std::optional<double> processStartTimeUnix(int32_t pid) {
    auto stat = readProcessStat(pid);
    if (!stat || stat->pid != pid) return std::nullopt;
    return processStartTimeUnix(*stat);
}

std::optional<double> processStartTimeUnix(const ProcessStat& stat) {
    auto boot = bootTimeSeconds();
    long ticks = ::sysconf(_SC_CLK_TCK);
    if (!boot || ticks <= 0) return std::nullopt;
    return static_cast<double>(*boot) + static_cast<double>(stat.startTicks) / static_cast<double>(ticks);
}

std::optional<uint64_t> processStartTimeNanos(const ProcessStat& stat) {
    auto boot = bootTimeSeconds();
    long ticks = ::sysconf(_SC_CLK_TCK);
    if (!boot || *boot < 0 || ticks <= 0) return std::nullopt;
    const auto perTick = static_cast<unsigned __int128>(ticks);
    const unsigned __int128 nanos = static_cast<unsigned __int128>(*boot) * 1000000000u +
                                    static_cast<unsigned __int128>(stat.startTicks) * 1000000000u / perTick;
    if (nanos > UINT64_MAX) return std::nullopt;
    return static_cast<uint64_t>(nanos);
}

std::optional<std::string> processEnvironmentValue(int32_t pid, std::string_view name) {
    if (pid < 1 || name.empty()) return std::nullopt;
    auto owner = processOwnerID(pid);
    if (!owner || *owner != effectiveUserID()) return std::nullopt;
    auto environ = readProcFile("/proc/" + std::to_string(pid) + "/environ", processArgumentAreaLimit);
    if (!environ) return std::nullopt;
    std::string_view rest = *environ;
    while (!rest.empty()) {
        size_t end = rest.find('\0');
        std::string_view entry = rest.substr(0, end);
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return std::string(entry.substr(name.size() + 1));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::optional<std::string> buildProcessArgumentArea(std::string_view executablePath, std::string_view cmdline,
                                                    std::string_view environ, size_t limit) {
    if (cmdline.empty()) return std::nullopt;
    std::string args(cmdline);
    if (args.back() != '\0') args.push_back('\0');  // a rewritten title may lack its last zero byte
    size_t count = 0;
    for (char c : args)
        if (c == '\0') ++count;
    if (count > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    std::string env(environ);
    if (!env.empty() && env.back() != '\0') env.push_back('\0');
    // An empty string in the middle would end the list early; keep the list as the kernel has it.
    size_t total = 4 + executablePath.size() + 1 + args.size() + env.size() + 1;
    if (total > limit) return std::nullopt;
    std::string area;
    area.reserve(total);
    int32_t argc = static_cast<int32_t>(count);
    area.append(reinterpret_cast<const char*>(&argc), sizeof argc);
    area.append(executablePath);
    area.push_back('\0');
    area.append(args);
    area.append(env);
    area.push_back('\0');
    return area;
}

std::optional<std::string> readProcessArgumentArea(int32_t pid, size_t limit) {
    if (pid < 1) return std::nullopt;
    std::string base = "/proc/" + std::to_string(pid);
    auto cmdline = readProcFile(base + "/cmdline", limit);
    if (!cmdline || cmdline->empty()) return std::nullopt;
    std::string exe;
    char link[PATH_MAX];
    ssize_t n = ::readlink((base + "/exe").c_str(), link, sizeof link);
    if (n > 0) exe.assign(link, static_cast<size_t>(n));
    if (exe.find('\0') != std::string::npos) exe.clear();
    auto environ = readProcFile(base + "/environ", limit);
    return buildProcessArgumentArea(exe, *cmdline, environ ? *environ : std::string(), limit);
}

std::vector<int32_t> processIDsOwnedBy(uint32_t owner) {
    std::vector<int32_t> pids;
    UniqueFD proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!proc) return pids;
    DIR* folder = ::fdopendir(::dup(proc.get()));
    if (!folder) return pids;
    while (auto* entry = ::readdir(folder)) {
        int32_t pid = 0;
        std::string_view name(entry->d_name);
        if (!parseInteger(name, pid) || pid < 1) continue;
        struct stat info {};
        if (::fstatat(proc.get(), entry->d_name, &info, 0) != 0 || info.st_uid != owner) continue;
        pids.push_back(pid);
    }
    ::closedir(folder);
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::optional<uint32_t> processOwnerID(int32_t pid) {
    if (pid < 1) return std::nullopt;
    struct stat info {};
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0) return std::nullopt;
    return info.st_uid;
}

std::optional<std::string> processExecutablePath(int32_t pid) {
    if (pid < 1) return std::nullopt;
    char link[PATH_MAX];
    ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), link, sizeof link);
    if (n <= 0) return std::nullopt;
    std::string path(link, static_cast<size_t>(n));
    // A replaced executable reads as "<path> (deleted)".
    if (path.ends_with(" (deleted)")) path.resize(path.size() - 10);
    return path;
}

std::optional<std::string> processExecutableName(int32_t pid) {
    auto path = processExecutablePath(pid);
    if (!path) return std::nullopt;
    auto slash = path->rfind('/');
    return slash == std::string::npos ? *path : path->substr(slash + 1);
}

std::vector<int32_t> allProcessIDs() {
    std::vector<int32_t> pids;
    DIR* folder = ::opendir("/proc");
    if (!folder) return pids;
    while (auto* entry = ::readdir(folder)) {
        int32_t pid = 0;
        if (parseInteger(std::string_view(entry->d_name), pid) && pid > 0) pids.push_back(pid);
    }
    ::closedir(folder);
    std::sort(pids.begin(), pids.end());
    return pids;
}

namespace {

// The kernel's lists of each thread's children; nothing when it keeps none.
std::optional<std::vector<int32_t>> listedChildren(int32_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (!folder) return std::vector<int32_t>{};
    std::vector<int32_t> children;
    bool listed = false;
    while (auto* entry = ::readdir(folder)) {
        int32_t thread = 0;
        if (!parseInteger(std::string_view(entry->d_name), thread)) continue;
        auto text = readProcFile(tasks + "/" + entry->d_name + "/children", 1024 * 1024);
        if (!text) continue;
        listed = true;
        std::string_view rest = *text;
        while (!rest.empty()) {
            size_t end = rest.find(' ');
            int32_t child = 0;
            if (parseInteger(rest.substr(0, end), child) && child > 0) children.push_back(child);
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    ::closedir(folder);
    if (!listed) return std::nullopt;
    std::sort(children.begin(), children.end());
    children.erase(std::unique(children.begin(), children.end()), children.end());
    return children;
}

}  // namespace

std::vector<int32_t> childProcessIDs(int32_t pid) {
    std::vector<int32_t> children;
    if (pid < 1) return children;
    if (auto listed = listedChildren(pid)) {
        children = std::move(*listed);
    } else {
        for (int32_t candidate : allProcessIDs()) {
            auto stat = readProcessStat(candidate);
            if (stat && stat->pid == candidate && stat->parentPID == pid) children.push_back(candidate);
        }
    }
    if (children.size() > maxChildProcessIDs) children.resize(maxChildProcessIDs);
    return children;
}

}  // namespace vazadar
