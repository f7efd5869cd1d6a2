#pragma once
// Makes the desktop open "vazadar:" URLs with this executable: a desktop entry in the user's
// applications folder, made the default x-scheme-handler/vazadar through xdg-mime.
#include <expected>
#include <filesystem>
#include <string>

namespace vazadar {

class SchemeHandlerRegistration {
public:
    static constexpr const char* mimeType = "x-scheme-handler/vazadar";

    // `applicationsFolder` is usually $XDG_DATA_HOME/applications; `xdgMime` the program
    // that records the default handler (empty: xdg-mime from PATH, when there is one).
    SchemeHandlerRegistration(std::filesystem::path applicationsFolder, std::filesystem::path executable,
                              std::filesystem::path xdgMime = {});
    static SchemeHandlerRegistration forCurrentUser();

    const std::filesystem::path& file() const { return file_; }
    // True when our entry is missing or starts another program.
    bool needed() const;
    // Writes the entry and registers it when needed; the error is a whole sentence. Blocks
    // while xdg-mime runs.
    std::expected<void, std::string> ensure() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::filesystem::path executable_;
    std::filesystem::path xdgMime_;
};

}  // namespace vazadar
