#pragma once
// Owner checks seen by a user other than the one running the tests: the check runs in a
// forked child that has given up root for the unprivileged "nobody" account and sends back
// the texts it produced.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vazadar::testing {

inline constexpr uid_t nobodyID = 65534;

// `check`'s text from a child running as nobody; nullopt when the child could not become
// nobody or did not end normally. The caller must be root.
inline std::optional<std::string> runAsNobody(const std::function<std::string()>& check) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobodyID, nobodyID, nobodyID) != 0 || ::setresuid(nobodyID, nobodyID, nobodyID) != 0)
            ::_exit(3);
        const std::string text = check();
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t wrote = ::write(pipeEnds[1], text.data() + sent, text.size() - sent);
            if (wrote <= 0) ::_exit(4);
            sent += static_cast<size_t>(wrote);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// Gives `root` and everything under it to `user` (links themselves, not what they name).
inline void giveTree(const std::filesystem::path& root, uid_t user) {
    ::lchown(root.c_str(), user, user);
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(root))) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) ::lchown(entry.path().c_str(), user, user);
}

}  // namespace vazadar::testing
