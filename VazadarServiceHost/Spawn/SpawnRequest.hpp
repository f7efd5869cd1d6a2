#pragma once
// One child for the process host to start: program, arguments, environment, folders, output.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct SpawnRequest {
    std::string executablePath;  // absolute
    std::vector<std::string> arguments;
    // Candidates filtered by the environment policy; ignored with an inherited environment.
    std::map<std::string, std::string> environmentAllowlist;
    // The child's whole environment exactly as given: no policy, no HOME, TMPDIR or PATH added.
    std::optional<std::map<std::string, std::string>> inheritedEnvironment;
    std::optional<std::string> homePath;
    std::optional<std::string> tempPath;
    std::optional<std::vector<std::string>> pathEntries;  // absent: the policy's default list
    std::optional<std::string> workingDirectoryPath;
    // bubblewrap options; when present the child runs as bwrap <options> -- <program> <arguments>.
    std::optional<std::vector<std::string>> sandboxArguments;
    std::optional<std::filesystem::path> outputPath;  // standard output and error; absent: /dev/null
    int64_t outputLimitBytes = 0;  // what the caller reads back of the output; spawn ignores it

    bool operator==(const SpawnRequest&) const = default;
};

}  // namespace vazadar
