#pragma once
// A temporary HOME with XDG_* folders under it, restored afterwards.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace vazadar::testing {

class TempHome {
public:
    TempHome() {
        char pattern[] = "/tmp/vazadar-settings-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        root_ = made ? made : "/tmp/vazadar-settings-fallback";
        setVar("HOME", root_.string());
        setVar("XDG_CONFIG_HOME", (root_ / "config").string());
        setVar("XDG_DATA_HOME", (root_ / "data").string());
        setVar("XDG_STATE_HOME", (root_ / "state").string());
        setVar("XDG_CACHE_HOME", (root_ / "cache").string());
    }
    ~TempHome() {
        for (auto& [name, old] : saved_) {
            if (old) ::setenv(name.c_str(), old->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return root_; }

    void setVar(const std::string& name, const std::string& value) {
        if (!saved_.contains(name)) {
            const char* old = ::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void unsetVar(const std::string& name) {
        if (!saved_.contains(name)) {
            const char* old = ::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::unsetenv(name.c_str());
    }

    static void writeFile(const std::filesystem::path& path, const std::string& bytes, mode_t mode = 0600) {
        std::filesystem::create_directories(path.parent_path());
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        ::chmod(path.c_str(), mode);
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static mode_t modeOf(const std::filesystem::path& path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return 0;
        return st.st_mode & 07777;
    }

private:
    std::filesystem::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// A user id other than ours for ownership tests (root can chown to it).
inline uid_t otherUserID() { return ::geteuid() == 65534 ? 65533 : 65534; }

}  // namespace vazadar::testing
