#include "VazadarPlatform/Files/UserDirectories.hpp"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {
// A value of user-dirs.dirs: "$HOME/Pictures" or an absolute path, in double quotes.
std::optional<fs::path> userDirsValue(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    std::optional<fs::path> found;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            std::string rest = value.substr(5);
            if (!rest.empty() && rest.front() != '/') continue;
            found = AppPaths::home() / fs::path(rest).relative_path();
        } else if (!value.empty() && value.front() == '/') {
            found = fs::path(value);
        }
    }
    return found;
}
}  // namespace

fs::path UserDirectories::pictures() {
    if (const char* direct = std::getenv("XDG_PICTURES_DIR"); direct && fs::path(direct).is_absolute()) {
        return direct;
    }
    fs::path config = AppPaths::home() / ".config";
    if (const char* value = std::getenv("XDG_CONFIG_HOME"); value && fs::path(value).is_absolute()) config = value;
    if (auto text = readRegularFile(config / "user-dirs.dirs", ReadOptions{64 * 1024, false})) {
        if (auto found = userDirsValue(*text, "XDG_PICTURES_DIR")) return *found;
    }
    return AppPaths::home() / "Pictures";
}

}  // namespace vazadar
