#include "VazadarIntegration/Codex/CodexEnvironment.hpp"

#include <system_error>
#include <vector>

#include "VazadarPlatform/Files/AppPaths.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

bool isExecutableFile(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    return !ec && fs::is_regular_file(status) &&
           (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

}  // namespace

CodexEnvironment CodexEnvironment::fromProcessEnvironment(const std::map<std::string, std::string>& environment) {
    CodexEnvironment out;
    const fs::path home = AppPaths::home();
    const auto codexHome = environment.find("CODEX_HOME");
    if (codexHome != environment.end() && !codexHome->second.empty()) {
        std::string value = codexHome->second;
        if (value == "~") value = home.string();
        else if (value.starts_with("~/")) value = (home / value.substr(2)).string();
        out.codexHome = value;
    } else {
        out.codexHome = home / ".codex";
    }
    out.supportDirectory = AppPaths::applicationSupport();
    std::vector<fs::path> candidates;
    const auto path = environment.find("PATH");
    if (path != environment.end()) {
        std::string_view rest = path->second;
        while (true) {
            const auto colon = rest.find(':');
            const auto dir = rest.substr(0, colon);
            if (!dir.empty() && dir.front() == '/') candidates.push_back(fs::path(dir) / "codex");
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    candidates.push_back(home / ".local/bin/codex");
    candidates.push_back("/usr/local/bin/codex");
    candidates.push_back("/usr/bin/codex");
    out.locateApp = [candidates]() -> std::optional<fs::path> {
        for (const auto& candidate : candidates) {
            if (isExecutableFile(candidate)) return candidate;
        }
        return std::nullopt;
    };
    return out;
}

}  // namespace vazadar
