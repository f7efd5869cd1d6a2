#pragma once
// Entries of an open folder read one at a time (fdopendir on a duplicate of its descriptor,
// so the caller keeps its own).
#include <expected>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

struct __dirstream;

namespace vazadar {

class DirectoryStream {
public:
    // Duplicates `folder` close-on-exec and opens a stream on the duplicate; errno on failure
    // (nothing is left open).
    static std::expected<DirectoryStream, int> openDuplicate(int folder);

    DirectoryStream(DirectoryStream&& other) noexcept;
    DirectoryStream& operator=(DirectoryStream&& other) noexcept;
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    ~DirectoryStream();

    // The next entry's name ("." and ".." included); nothing at the end; errno when the
    // read fails.
    std::expected<std::optional<std::string>, int> next();
    // Every name in the open folder but "." and "..", in directory order.
    static std::expected<std::vector<std::string>, int> names(int folder);
    // The same for the folder at `path`, refusing a link as its last piece.
    static std::expected<std::vector<std::string>, int> names(const std::filesystem::path& path);

    // Closes the stream and its descriptor. Idempotent.
    void close();

private:
    explicit DirectoryStream(__dirstream* dir) : dir_(dir) {}
    __dirstream* dir_ = nullptr;
};

}  // namespace vazadar
