#pragma once
// The control token this process wrote beside the hook socket, held from a successful write
// until it is released. Used from one thread (the application's main thread).
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VazadarSessions/Adapter/ControlTokenFile.hpp"

namespace vazadar {

class ActiveControlToken {
public:
    ActiveControlToken();
    ActiveControlToken(std::vector<std::filesystem::path> ownFolders, ControlTokenFile::RandomSource source);
    ActiveControlToken(const ActiveControlToken&) = delete;
    ActiveControlToken& operator=(const ActiveControlToken&) = delete;

    // Releases the token held, then makes a new one and writes it beside `socketPath`. The new
    // token for the tracking configuration, or the sentence to log after "control token: FAILED ";
    // on failure no token is held and tracking runs without one.
    std::expected<std::string, std::string> renew(const std::string& socketPath);
    // Removes the file only while it still holds our token, and forgets the token either way.
    void release();

    const std::optional<std::string>& token() const { return token_; }
    const std::optional<std::filesystem::path>& file() const { return file_; }

private:
    std::vector<std::filesystem::path> ownFolders_;
    ControlTokenFile::RandomSource source_;
    std::optional<std::string> token_;
    std::optional<std::filesystem::path> file_;
};

}  // namespace vazadar
