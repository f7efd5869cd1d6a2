#pragma once
// Short one-way messages over a Unix-domain stream socket: the sender connects, writes its
// lines and closes; the receiver reads until the peer closes. Both sides are bounded in time
// and size, and no reply is ever sent.
#include <expected>
#include <string>
#include <vector>

namespace vazadar {

struct UnixSocketLines {
    UnixSocketLines() = delete;

    // Connects to `path` and writes each line followed by "\n" within `timeoutSeconds` in all.
    // The error is a whole sentence.
    static std::expected<void, std::string> send(const std::string& path, const std::vector<std::string>& lines,
                                                 double timeoutSeconds);
    // Reads the open connection `fd` until the peer closes, at most `maxBytes`, within
    // `timeoutSeconds`, and splits it into non-empty lines (a last line without "\n"
    // included). Nothing when it fails, takes too long or sends too much.
    static std::expected<std::vector<std::string>, std::string> receive(int fd, size_t maxBytes, double timeoutSeconds);

    // A request with an answer: writes the lines, closes the writing side, then reads the
    // answer until the peer closes (at most `maxBytes`), all within `timeoutSeconds`.
    static std::expected<std::string, std::string> exchange(const std::string& path, const std::vector<std::string>& lines,
                                                            size_t maxBytes, double timeoutSeconds);
    // The answering side: writes `text` to the open connection within `timeoutSeconds`.
    static bool reply(int fd, const std::string& text, double timeoutSeconds);
};

}  // namespace vazadar
