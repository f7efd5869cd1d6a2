#include "VazadarPlatform/Files/AppPaths.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace vazadar {

namespace fs = std::filesystem;

namespace {
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path xdg(const char* var, const char* fallback) {
    auto v = env(var);
    if (!v.empty() && fs::path(v).is_absolute()) return v;
    return AppPaths::home() / fallback;
}
}  // namespace

fs::path AppPaths::home() {
    auto h = env("HOME");
    if (!h.empty()) return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string AppPaths::userName() {
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    return env("USER");
}

fs::path AppPaths::applicationSupport() { return xdg("XDG_DATA_HOME", ".local/share") / "Vazadar"; }
std::optional<fs::path> AppPaths::servicesDirectory() {
    fs::path base = env("HOME");
    if (base.empty()) {
        if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) base = pw->pw_dir;
        else return std::nullopt;
    }
    return base / ".local" / "share" / "Vazadar" / "services";
}
fs::path AppPaths::logs() { return xdg("XDG_STATE_HOME", ".local/state") / "Vazadar" / "logs"; }
fs::path AppPaths::caches() { return xdg("XDG_CACHE_HOME", ".cache") / "Vazadar"; }
fs::path AppPaths::configuration() { return xdg("XDG_CONFIG_HOME", ".config") / "Vazadar"; }
fs::path AppPaths::preferencesFile() { return configuration() / "preferences.json"; }
fs::path AppPaths::managedPreferencesFile() { return "/etc/vazadar/managed-preferences.json"; }

fs::path AppPaths::runtimeDirectory() {
    auto r = env("XDG_RUNTIME_DIR");
    if (!r.empty() && fs::path(r).is_absolute()) return fs::path(r) / "vazadar";
    return fs::path("/tmp") / ("vazadar-" + std::to_string(getuid()));
}

fs::path AppPaths::resources() {
    auto r = env("VAZADAR_RESOURCES_DIR");
    if (!r.empty()) return r;
    std::error_code ec;
    if (auto exe = executable(); !exe.empty()) {
        const auto prefix = helperInstallPrefix(exe).value_or(exe.parent_path().parent_path());
        auto installed = prefix / "share" / "vazadar";
        if (fs::is_directory(installed, ec)) return installed;
    }
#ifdef VAZADAR_SOURCE_RESOURCES
    return VAZADAR_SOURCE_RESOURCES;
#else
    return fs::path();
#endif
}

fs::path AppPaths::executable() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

std::optional<fs::path> AppPaths::helperInstallPrefix(const fs::path& executable) {
    const auto folder = executable.parent_path();
    if (folder.filename() != "vazadar" || folder.parent_path().filename() != "libexec") return std::nullopt;
    return folder.parent_path().parent_path();
}

std::expected<void, std::string> ensurePrivateDirectory(const fs::path& dir) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(dir, ec))) {
        if (dir.has_parent_path() && dir.parent_path() != dir) {
            fs::create_directories(dir.parent_path(), ec);
        }
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::unexpected("Could not create the folder " + dir.string() + ": " + std::strerror(errno) + ".");
        }
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        return std::unexpected("Could not inspect the folder " + dir.string() + ": " + std::strerror(errno) + ".");
    }
    if (S_ISLNK(st.st_mode)) return std::unexpected("The folder " + dir.string() + " is a link; it was left unchanged.");
    if (!S_ISDIR(st.st_mode)) return std::unexpected(dir.string() + " is not a folder; it was left unchanged.");
    if (st.st_uid != geteuid()) return std::unexpected("The folder " + dir.string() + " belongs to another user; it was left unchanged.");
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        return std::unexpected("The folder " + dir.string() + " can be written by other users; it was left unchanged.");
    }
    return {};
}

std::expected<void, std::string> preparePrivateFolder(const fs::path& dir) {
    if (auto ok = ensurePrivateDirectory(dir); !ok) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(dir, ec))) return std::unexpected("cannot create " + dir.string() + ": " + ok.error());
        return std::unexpected(dir.string() + " is not a directory owned by this user");
    }
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return std::unexpected(dir.string() + " is not a directory owned by this user");
    if ((info.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        return std::unexpected("chmod " + dir.string() + ": " + std::strerror(errno));
    return {};
}

}  // namespace vazadar
