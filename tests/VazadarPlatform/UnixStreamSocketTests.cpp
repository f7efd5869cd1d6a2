// A client connection to a same-user Unix socket: trust checks on real files and modes, and a
// listener of another user refused after connecting.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "VazadarPlatform/Net/UnixStreamSocket.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {
namespace {

// A listener on `path` in a child process running as `uid`; killed when the value goes.
class ForeignListener {
public:
    ForeignListener(const std::string& path, uid_t uid) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(1);
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.c_str(), path.size());
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0) ::_exit(1);
            char one = 1;
            (void)!::write(ready[1], &one, 1);
            while (true) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        listening_ = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~ForeignListener() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool listening() const { return listening_; }

private:
    pid_t pid_ = -1;
    bool listening_ = false;
};

TEST(UnixStreamSocket, APeerOfAnotherUserIsRefusedAfterConnecting) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
    TempFolder folder("uss");
    ::chmod(folder.path().c_str(), 0777);
    std::string path = (folder / "peer.sock").string();
    ForeignListener listener(path, otherUserID());
    ASSERT_TRUE(listener.listening());
    SerialQueue queue("test.unix-stream");
    EXPECT_EQ(UnixStreamSocket::connect(path, queue), nullptr);
}

TEST(UnixStreamSocket, TrustNeedsOurSocketInOurClosedFolder) {
    TempFolder folder("ust");
    auto ipc = folder / "ipc";
    std::filesystem::create_directory(ipc);
    std::string path = (ipc / "bus.sock").string();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(fd, 4), 0);

    ::chmod(ipc.c_str(), 0700);
    EXPECT_TRUE(UnixStreamSocket::isTrusted(path));
    SerialQueue queue("test.unix-stream");
    EXPECT_NE(UnixStreamSocket::connect(path, queue), nullptr);
    ::chmod(ipc.c_str(), 0770);
    EXPECT_FALSE(UnixStreamSocket::isTrusted(path));
    ::chmod(ipc.c_str(), 0700);
    writeFile(ipc / "plain", "x");
    EXPECT_FALSE(UnixStreamSocket::isTrusted((ipc / "plain").string()));
    EXPECT_FALSE(UnixStreamSocket::isTrusted((ipc / "missing.sock").string()));
    ::close(fd);
}

}  // namespace
}  // namespace vazadar::testing
