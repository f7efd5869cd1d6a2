#include "vazadar-mcp/StartUp.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VazadarPlatform/Base/ProductVersion.hpp"
#include "vazadar-mcp/StrictJSONScanner.hpp"

namespace vazadar::mcp::StartUp {

namespace {

bool isASCIILetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string cutLastComponent(const std::string& path, bool& ok) {
    auto slash = path.rfind('/');
    ok = slash != std::string::npos;
    return ok ? path.substr(0, slash) : path;
}

}  // namespace

bool validRegistrationID(std::string_view id) {
    if (id.empty() || id.size() > 128 || !isASCIILetterOrDigit(id.front())) return false;
    for (char c : id.substr(1))
        if (!isASCIILetterOrDigit(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments) {
    bool moduleGiven = false;
    std::optional<Module> module;
    std::optional<std::string> registration;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size()) return std::nullopt;
        if (arguments[i] == "--module") {
            moduleGiven = true;
            module = moduleFromString(arguments[i + 1]);
        } else if (arguments[i] == "--registration") {
            registration = arguments[i + 1];
        } else {
            return std::nullopt;
        }
    }
    if (!moduleGiven || !module || !registration || !validRegistrationID(*registration)) return std::nullopt;
    return CommandLine{*module, *registration};
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home && StrictJSONScanner::validUTF8(home) == home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    return "/";
}

std::string servicesFolder(const std::string& home) { return home + "/.local/share/Vazadar/services"; }
std::string socketPath(const std::string& servicesFolder) { return servicesFolder + "/vazadar.sock"; }
std::string secretPath(const std::string& servicesFolder, const std::string& registration) {
    return servicesFolder + "/registrations/" + registration + ".json";
}

std::string productVersion(const std::string& programPath) {
    char resolved[PATH_MAX];
    if (!::realpath(programPath.c_str(), resolved)) return std::string(fallbackProductVersion);
    bool ok = false;
    std::string folder = cutLastComponent(resolved, ok);
    constexpr std::string_view helpers = "/libexec/vazadar";
    if (!ok || !folder.ends_with(helpers)) return std::string(fallbackProductVersion);
    std::string prefix = folder.substr(0, folder.size() - helpers.size());
    struct stat info{};
    if (::stat((prefix + "/bin/vazadar").c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::string(fallbackProductVersion);
    return std::string(kProductVersion);
}

std::optional<std::string> readLimitedFile(const std::string& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char chunk[1024];
    while (bytes.size() <= limit) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (bytes.size() > limit) return std::nullopt;
    return bytes;
}

// The file's text must be one strict JSON object whose "id" is the registration written as a
// plain string, whose "revoked" is not `true`, and whose "secret" is a plain string of 1 to 256
// printable ASCII characters without quotes or backslashes.
std::optional<std::string> registrationSecret(std::string_view fileText, std::string_view registration) {
    while (!fileText.empty() && (fileText.back() == ' ' || fileText.back() == '\t' || fileText.back() == '\r' ||
                                 fileText.back() == '\n'))
        fileText.remove_suffix(1);
    auto members = StrictJSONScanner::pickMembers(fileText, {"id", "secret", "revoked"});
    if (!members || !members->contains("id") || !members->contains("secret")) return std::nullopt;
    auto id = StrictJSONScanner::literalContent(members->at("id"));
    if (!id || *id != registration) return std::nullopt;
    if (members->contains("revoked") && members->at("revoked") == "true") return std::nullopt;
    auto secret = StrictJSONScanner::literalContent(members->at("secret"));
    if (!secret || secret->empty() || secret->size() > 256) return std::nullopt;
    for (char c : *secret)
        if (c < 0x21 || c > 0x7E || c == '"' || c == '\\') return std::nullopt;
    return secret;
}

}  // namespace vazadar::mcp::StartUp
