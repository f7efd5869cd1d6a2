#pragma once
// Start-up of vazadar-mcp: the command line, the home folder and paths, the product version
// and the registration file.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vazadar-mcp/Module.hpp"

namespace vazadar::mcp::StartUp {

inline constexpr std::string_view usageLine =
    "usage: vazadar-mcp --module shared-memory|crosstalk|spawn --registration <reg_id>";
inline constexpr int usageExitStatus = 64;
inline constexpr std::size_t registrationFileLimit = 4096;
inline constexpr std::string_view fallbackProductVersion = "0.2.12";

struct CommandLine {
    Module module;
    std::string registration;
    bool operator==(const CommandLine&) const = default;
};

// The arguments after the program path; none on a usage error.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments);
// 1 to 128 bytes: an ASCII letter or digit, then letters, digits, ".", "_" or "-".
bool validRegistrationID(std::string_view id);

// HOME when set, valid UTF-8 and non-empty; else the password database's home; else "/".
std::string homeFolder();
// home + "/.local/share/Vazadar/services", as plain text.
std::string servicesFolder(const std::string& home);
std::string socketPath(const std::string& servicesFolder);
std::string secretPath(const std::string& servicesFolder, const std::string& registration);

// The compiled version when the resolved program lies in <prefix>/libexec/vazadar/ with
// <prefix>/bin/vazadar present; else the fallback.
std::string productVersion(const std::string& programPath);

// The whole file, opened without following a final link; none when it cannot be opened or
// holds more than `limit` bytes.
std::optional<std::string> readLimitedFile(const std::string& path, std::size_t limit);
// The secret of `registration` from its file's text, or none (see the rules in the .cpp).
std::optional<std::string> registrationSecret(std::string_view fileText, std::string_view registration);

}  // namespace vazadar::mcp::StartUp
