#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
namespace fs = std::filesystem;

namespace {

using vazadar::testing::TempFolder;

int connectTo(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = unixSocketAddress(path);
    if (!address || ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Accepted {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<UniqueFD> fds;
    int rejected = 0;

    bool waitFor(size_t accepted, int rejections) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, vazadar::testing::defaultWaitDuration,
                                [&] { return fds.size() >= accepted && rejected >= rejections; });
    }
};

std::expected<std::shared_ptr<UnixSocketListener>, UnixSocketListener::Error> listenOn(const std::string& path,
                                                                                       SerialQueue& queue, Accepted& accepted) {
    return UnixSocketListener::listen(
        path, queue,
        [&accepted](UniqueFD fd) {
            std::lock_guard lock(accepted.mutex);
            accepted.fds.push_back(std::move(fd));
            accepted.changed.notify_all();
        },
        [&accepted] {
            std::lock_guard lock(accepted.mutex);
            ++accepted.rejected;
            accepted.changed.notify_all();
        });
}

}  // namespace

TEST(UnixSocketAddress, LengthRule) {
    EXPECT_TRUE(unixSocketAddress(std::string(103, 'a')).has_value());
    EXPECT_FALSE(unixSocketAddress(std::string(104, 'a')).has_value());
    EXPECT_FALSE(unixSocketAddress("").has_value());
    // UTF-8 bytes count, not characters: 51 two-byte letters and one more byte is 103.
    std::string accented;
    for (int i = 0; i < 51; ++i) accented += "\xC3\xA9";
    EXPECT_TRUE(unixSocketAddress(accented + "a").has_value());
    EXPECT_FALSE(unixSocketAddress(accented + "ab").has_value());
}

TEST(UnixSocketListener, RefusesBadPaths) {
    SerialQueue queue("test.listener");
    Accepted accepted;
    TempFolder dir;
    auto tooLong = listenOn(dir.string() + "/" + std::string(104 - dir.string().size() - 1, 's'), queue, accepted);
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().message, "socket path longer than 103 bytes");
    EXPECT_EQ(listenOn("", queue, accepted).error().message, "empty socket path");

    std::string regular = dir.string() + "/file.sock";
    vazadar::testing::writeFile(regular, "x");
    auto notSocket = listenOn(regular, queue, accepted);
    ASSERT_FALSE(notSocket);
    EXPECT_EQ(notSocket.error().message, regular + " exists and is not a socket");
    EXPECT_TRUE(fs::exists(regular));

    // A symbolic link to a folder is not accepted as the socket's folder.
    fs::create_directory(dir.string() + "/real");
    fs::create_directory_symlink(dir.string() + "/real", dir.string() + "/link");
    auto linked = listenOn(dir.string() + "/link/s.sock", queue, accepted);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().message, dir.string() + "/link is not a directory owned by this user");
}

TEST(UnixSocketListener, PreparesFolderAndSocketModes) {
    SerialQueue queue("test.listener");
    Accepted accepted;
    TempFolder dir;
    std::string folder = dir.string() + "/run";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    auto listener = listenOn(folder + "/hooks.sock", queue, accepted);
    ASSERT_TRUE(listener) << listener.error().message;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat((folder + "/hooks.sock").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Nested folders are created.
    auto nested = listenOn(dir.string() + "/a/b/c.sock", queue, accepted);
    ASSERT_TRUE(nested) << nested.error().message;
    (*nested)->stop();
    EXPECT_FALSE(fs::exists(dir.string() + "/a/b/c.sock"));
}

TEST(UnixSocketListener, StaleAndLiveSockets) {
    SerialQueue queue("test.listener");
    Accepted accepted;
    TempFolder dir;
    std::string path = dir.string() + "/hooks.sock";

    // A socket file nobody listens on (bound, then closed) is stale and replaced.
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        auto address = unixSocketAddress(path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)), 0);
        ::close(fd);
    }
    auto first = listenOn(path, queue, accepted);
    ASSERT_TRUE(first) << first.error().message;

    // A live listener makes a second one fail and stays in place.
    auto second = listenOn(path, queue, accepted);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message, "another process is listening on " + path);
    int client = connectTo(path);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(accepted.waitFor(1, 0));
    ::close(client);

    (*first)->stop();
    EXPECT_FALSE(fs::exists(path));
    (*first)->stop();  // twice does nothing more
}

TEST(UnixSocketListener, StopLeavesAReplacedSocketAlone) {
    SerialQueue queue("test.listener");
    Accepted accepted;
    TempFolder dir;
    std::string path = dir.string() + "/hooks.sock";
    auto first = listenOn(path, queue, accepted);
    ASSERT_TRUE(first);
    // Another listener takes the path over: the file now has another inode.
    ::unlink(path.c_str());
    auto second = listenOn(path, queue, accepted);
    ASSERT_TRUE(second) << second.error().message;
    (*first)->stop();
    EXPECT_TRUE(fs::exists(fs::symlink_status(path)));
    int client = connectTo(path);
    EXPECT_GE(client, 0);
    if (client >= 0) ::close(client);
    ASSERT_TRUE(accepted.waitFor(1, 0));
    second->reset();  // releasing the last reference stops it
    queue.sync([] {});  // an accept pass in flight may hold the last reference
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

TEST(UnixSocketListener, AcceptsABurst) {
    SerialQueue queue("test.listener");
    Accepted accepted;
    TempFolder dir;
    std::string path = dir.string() + "/hooks.sock";
    auto listener = listenOn(path, queue, accepted);
    ASSERT_TRUE(listener);
    std::vector<int> clients;
    for (int i = 0; i < 20; ++i) clients.push_back(connectTo(path));
    for (int fd : clients) EXPECT_GE(fd, 0);
    EXPECT_TRUE(accepted.waitFor(20, 0));
    for (int fd : clients) ::close(fd);
}

// A backlog is taken in turns of maxAcceptsPerTurn, so work queued meanwhile (reads of the
// connections already accepted) runs between turns; a pause from the accept callback ends
// the turn at once and leaves the rest waiting until resume().
TEST(UnixSocketListener, AcceptsInTurnsAndPauses) {
    SerialQueue queue("test.listener");
    TempFolder dir;
    std::string path = dir.string() + "/hooks.sock";
    std::shared_ptr<UnixSocketListener> listener;
    std::vector<UniqueFD> fds;
    std::optional<size_t> acceptedWhenMarkerRan;
    size_t pauseAt = 0;
    auto made = UnixSocketListener::listen(
        path, queue,
        [&](UniqueFD fd) {
            fds.push_back(std::move(fd));
            if (fds.size() == 1) queue.async([&] { acceptedWhenMarkerRan = fds.size(); });
            if (fds.size() == pauseAt) listener->pause();
        },
        [] {});
    ASSERT_TRUE(made);
    listener = *made;
    queue.sync([&] { listener->pause(); });
    std::vector<int> clients;
    for (int i = 0; i < 20; ++i) clients.push_back(connectTo(path));
    for (int fd : clients) ASSERT_GE(fd, 0);

    pauseAt = 11;
    queue.sync([&] { listener->resume(); });
    ASSERT_TRUE(vazadar::testing::waitFor([&] { return queue.sync([&] { return fds.size() == 11; }); }));
    EXPECT_EQ(queue.sync([&] { return acceptedWhenMarkerRan; }),
              std::optional<size_t>(static_cast<size_t>(UnixSocketListener::maxAcceptsPerTurn)));
    // Paused in the second turn: the last nine stay in the backlog.
    queue.sync([] {});
    EXPECT_EQ(queue.sync([&] { return fds.size(); }), 11u);

    queue.sync([&] { listener->resume(); });
    EXPECT_TRUE(vazadar::testing::waitFor([&] { return queue.sync([&] { return fds.size() == 20; }); }));
    for (int fd : clients) ::close(fd);
    listener->stop();
}

TEST(UnixSocketListener, ClosesPeersOfAnotherUser) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    SerialQueue queue("test.listener");
    Accepted accepted;
    TempFolder dir;
    std::string path = dir.string() + "/hooks.sock";
    auto listener = listenOn(path, queue, accepted);
    ASSERT_TRUE(listener);
    // Open the way for the other user after the listener checked its folder.
    ::chmod(dir.string().c_str(), 0711);
    ::chmod(path.c_str(), 0666);
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int fd = connectTo(path);
        if (fd < 0) ::_exit(3);
        char byte;
        // The server closes the connection: read sees the end.
        ssize_t n = ::read(fd, &byte, 1);
        ::_exit(n == 0 ? 0 : 4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(accepted.waitFor(0, 1));
    std::lock_guard lock(accepted.mutex);
    EXPECT_TRUE(accepted.fds.empty());
    EXPECT_EQ(accepted.rejected, 1);
}

// With the descriptor table full, accept fails while the socket stays readable: the listener
// reports the episode once and waits before it tries again instead of spinning; once
// descriptors are free it accepts the waiting client.
TEST(UnixSocketListener, BacksOffWhileTheDescriptorTableIsFull) {
    SerialQueue queue("test.listener");
    Accepted accepted;
    TempFolder dir;
    std::string path = dir.string() + "/hooks.sock";
    auto listener = listenOn(path, queue, accepted);
    ASSERT_TRUE(listener);
    std::mutex errorsMutex;
    std::vector<std::string> errors;
    (*listener)->setOnAcceptError([&](const std::string& message) {
        std::lock_guard lock(errorsMutex);
        errors.push_back(message);
    });
    (*listener)->setAcceptRetryDelay(0.5);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Fill the table up to a limit just above the highest descriptor in use.
    std::vector<UniqueFD> fillers;
    UniqueFD client(connectTo(path));
    ASSERT_TRUE(client);
    // Its accepted descriptor must exist before the limit is measured, or it would take the slot
    // freed for the waiting client below.
    ASSERT_TRUE(accepted.waitFor(1, 0));
    int highest = ::fcntl(client.get(), F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(highest, 0);
    ::close(highest);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(highest) + 4;
    queue.sync([&] { ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0); });
    for (;;) {
        UniqueFD filler(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!filler) break;
        fillers.push_back(std::move(filler));
    }
    UniqueFD second(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_FALSE(second);  // the table is full
    ASSERT_FALSE(fillers.empty());
    fillers.pop_back();  // room for the client socket only
    UniqueFD waiting(connectTo(path));
    ASSERT_TRUE(waiting);

    auto failed = [&] { return (*listener)->failedAccepts(); };
    ASSERT_TRUE(vazadar::testing::waitFor([&] { return failed() >= 1; }));
    uint64_t afterFirst = failed();
    for (int i = 0; i < 20; ++i) queue.sync([] {});  // a spinning listener would fail again meanwhile
    EXPECT_EQ(failed(), afterFirst);
    {
        std::lock_guard lock(errorsMutex);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("accept on " + path), std::string::npos);
    }

    fillers.clear();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(accepted.waitFor(2, 0));
    std::lock_guard lock(errorsMutex);
    EXPECT_EQ(errors.size(), 1u);
}
