#pragma once
// A fresh folder under /tmp, removed with everything in it when the value goes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vazadar::testing {

class TempFolder {
public:
    // `prefix` names the folder ("/tmp/<prefix>-XXXXXX"); keep it short where a Unix socket
    // path goes inside (108 bytes at most).
    explicit TempFolder(std::string_view prefix = "vz");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes (replacing) or appends bytes, making the parent folders first.
void writeFile(const std::filesystem::path& path, std::string_view bytes);
void appendFile(const std::filesystem::path& path, std::string_view bytes);
std::string readFile(const std::filesystem::path& path);
// Writes as above, then sets the permission bits.
void writeFile(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms permissions);
// The permission bits of the path itself (a link is not followed); 0 when it is missing.
unsigned permissionsOf(const std::filesystem::path& path);
// Sets the modification time (a link is not followed); false when that fails.
bool setModificationTime(const std::filesystem::path& path, double unixSeconds);
bool setModificationTime(const std::filesystem::path& path, int64_t unixSeconds, long nanoseconds);
// A user id other than ours, for ownership tests (root can chown to it).
unsigned otherUserID();

}  // namespace vazadar::testing
