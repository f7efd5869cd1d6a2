#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Vazadar/VazadarApp/Shell/SingleInstanceGate.hpp"
#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* lockHeld = "another instance owns the lock, or the lock is unavailable";
constexpr uid_t otherUser = 65534;

mode_t modeOf(const fs::path& path) {
    struct stat status{};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// A socket bound at `path`, listening or not.
UniqueFD boundSocket(const fs::path& path, bool listening) {
    UniqueFD fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (listening) {
        EXPECT_EQ(::listen(fd.get(), 4), 0);
    }
    return fd;
}

// A forked process that claims the gate over `folder` and holds it until told to stop.
class Rival {
public:
    explicit Rival(const fs::path& folder) {
        int ready[2], stop[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(stop), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(stop[1]);
            ::close(ready[0]);
            SingleInstanceGate gate(folder, [] { return false; });
            char result = gate.claim() ? 'y' : 'n';
            (void)!::write(ready[1], &result, 1);
            char byte;
            (void)!::read(stop[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char result = 0;
        EXPECT_EQ(::read(ready[0], &result, 1), 1);
        ::close(ready[0]);
        claimed_ = result == 'y';
    }
    ~Rival() { end(); }
    bool claimed() const { return claimed_; }
    void end() {
        if (pid_ <= 0) return;
        ::close(stop_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    bool claimed_ = false;
};

}  // namespace

TEST(SingleInstanceGate, FirstClaimCreatesAPrivateFolderAndLockAndHoldsIt) {
    TempFolder temp("gate");
    const auto folder = temp / "a" / "run";
    SingleInstanceGate gate(folder, [] { return false; });
    EXPECT_FALSE(fs::exists(folder)) << "construction touches nothing";
    ASSERT_TRUE(gate.claim()) << gate.failure().value_or("");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(temp / "a"), 0700u);
    EXPECT_EQ(modeOf(folder / "owner.lock"), 0600u);
    EXPECT_EQ(fs::file_size(folder / "owner.lock"), 0u);
    EXPECT_FALSE(gate.failure());

    fs::remove(folder / "owner.lock");
    EXPECT_TRUE(gate.claim()) << "a held claim stays held without touching the folder";
    EXPECT_FALSE(fs::exists(folder / "owner.lock"));
}

TEST(SingleInstanceGate, ARivalProcessHoldingTheLockKeepsUsOutUntilItEnds) {
    TempFolder temp("gate");
    Rival rival(temp.path());
    ASSERT_TRUE(rival.claimed());
    SingleInstanceGate gate(temp.path(), [] { return false; });
    EXPECT_FALSE(gate.claim());
    EXPECT_EQ(gate.failure(), lockHeld);
    rival.end();
    EXPECT_TRUE(gate.claim()) << "the lock ends with its process; a refused gate may claim again";
    EXPECT_FALSE(gate.failure());
}

TEST(SingleInstanceGate, TheHookSocketDecidesBeforeAndAfterTheLock) {
    TempFolder temp("gate");
    int probes = 0;
    SingleInstanceGate servedFirst(temp.path(), [&] { return ++probes == 1; });
    EXPECT_FALSE(servedFirst.claim());
    EXPECT_EQ(servedFirst.failure(), "another instance owns the hook socket");

    probes = 0;
    SingleInstanceGate servedSecond(temp.path(), [&] { return ++probes == 2; });
    EXPECT_FALSE(servedSecond.claim());
    EXPECT_EQ(servedSecond.failure(), "another instance owns the hook socket");
    SingleInstanceGate after(temp.path(), [] { return false; });
    EXPECT_TRUE(after.claim()) << "the refusal after locking let the lock go";
}

TEST(SingleInstanceGate, DefaultProbeRefusesALiveHookSocketButNotAStaleOne) {
    TempFolder temp("gate");
    {
        auto stale = boundSocket(temp / "hooks.sock", false);
        SingleInstanceGate gate(temp.path());
        EXPECT_TRUE(gate.claim()) << gate.failure().value_or("");
    }
    fs::remove(temp / "hooks.sock");
    auto live = boundSocket(temp / "hooks.sock", true);
    SingleInstanceGate gate(temp.path());
    EXPECT_FALSE(gate.claim());
    EXPECT_EQ(gate.failure(), "another instance owns the hook socket");
}

TEST(SingleInstanceGate, RefusesFilesThatAreNotOurs) {
    struct RefusalCase {
        const char* name;
        std::function<void(const fs::path& folder)> prepare;
        const char* failure;
    };
    const std::vector<RefusalCase> cases = {
        {"lock is a link to our own file",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             std::ofstream(folder / "target").put('x');
             fs::create_symlink(folder / "target", folder / "owner.lock");
         },
         "cannot open instance lock"},
        {"lock is a folder", [](const fs::path& folder) { fs::create_directories(folder / "owner.lock"); },
         "cannot open instance lock"},
        // Changing owners needs root (CI runs as root); elsewhere these two are left out.
        {"lock owned by another user",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             std::ofstream(folder / "owner.lock").put('x');
             EXPECT_EQ(::chown((folder / "owner.lock").c_str(), otherUser, otherUser), 0);
         },
         lockHeld},
        {"folder owned by another user",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             EXPECT_EQ(::chown(folder.c_str(), otherUser, otherUser), 0);
         },
         "instance directory is not owned by this user"},
        {"folder is a link",
         [](const fs::path& folder) {
             fs::create_directories(folder.parent_path() / "real");
             fs::create_symlink(folder.parent_path() / "real", folder);
         },
         "instance directory is not owned by this user"},
        {"folder is a file",
         [](const fs::path& folder) { std::ofstream(folder).put('x'); },
         "instance directory is not owned by this user"},
    };
    for (const auto& c : cases) {
        if (std::string(c.name).find("another user") != std::string::npos && ::geteuid() != 0) continue;
        TempFolder temp("gate");
        const auto folder = temp / "run";
        c.prepare(folder);
        SingleInstanceGate gate(folder, [] { return false; });
        EXPECT_FALSE(gate.claim()) << c.name;
        EXPECT_EQ(gate.failure(), c.failure) << c.name;
    }
}
