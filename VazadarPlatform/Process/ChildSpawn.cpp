#include "VazadarPlatform/Process/ChildSpawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace vazadar::ChildSpawn {

std::expected<int32_t, int> spawn(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                  const std::optional<std::map<std::string, std::string>>& environment, int inputFD,
                                  int outputFD, int errorFD) {
    return spawn(executable, arguments, environment, inputFD, outputFD, errorFD, Options{});
}

std::expected<int32_t, int> spawn(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                  const std::optional<std::map<std::string, std::string>>& environment, int inputFD,
                                  int outputFD, int errorFD, const Options& options) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFD >= 0) posix_spawn_file_actions_adddup2(&actions, inputFD, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFD, 1);
    posix_spawn_file_actions_adddup2(&actions, errorFD, 2);
    if (options.closeOtherDescriptors) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (options.workingDirectory) posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory->c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argStore{executable.string()};
    argStore.insert(argStore.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    std::vector<char*> envp;
    char** envArg = environ;
    if (environment) {
        for (const auto& [k, v] : *environment) envStore.push_back(k + "=" + v);
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        envArg = envp.data();
    }

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argStore[0].c_str(), &actions, &attr, argv.data(), envArg);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return std::unexpected(rc);
    return static_cast<int32_t>(pid);
}

std::expected<UniqueFD, int> openNullDevice() {
    UniqueFD fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!fd) return std::unexpected(errno);
    return fd;
}

std::expected<UniqueFD, int> openOutputFile(const std::filesystem::path& path) {
    UniqueFD fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return std::unexpected(errno);
    return fd;
}

bool becomeChildSubreaper() { return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }

bool isChildSubreaper() {
    int value = 0;
    return ::prctl(PR_GET_CHILD_SUBREAPER, &value, 0, 0, 0) == 0 && value != 0;
}

}  // namespace vazadar::ChildSpawn
