#pragma once
// The update hand-shake: the helper that relaunched the application after an update passes
// "--update-ack <path>" and waits for the word "launched" in that file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct UpdateAcknowledgement {
    UpdateAcknowledgement() = delete;

    // <application support>/Updates.
    static std::filesystem::path updatesFolder();
    // The file name when `path` names a "launched-" file of safe characters directly inside
    // `folder` (both resolved); nothing otherwise.
    static std::optional<std::string> acceptedName(const std::filesystem::path& path,
                                                   const std::filesystem::path& folder);
    // Writes "launched" into the accepted file through the opened folder (no link followed,
    // atomic rename). True when written; a refused or failed write changes nothing.
    static bool write(const std::filesystem::path& path, const std::filesystem::path& folder);
    // The value of --update-ack among the arguments, if any.
    static std::optional<std::filesystem::path> requested(const std::vector<std::string>& arguments);
};

}  // namespace vazadar
