#include "tests/support/ChildProcess.hpp"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

namespace vazadar::testing {

ChildProcess::ChildProcess(const std::string& executable, std::vector<std::string> arguments,
                           std::vector<std::string> environment) {
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // A group of its own, so that what the child starts goes with it.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, executable.c_str(), nullptr, &attributes, argv.data(), envp.data()) == 0) pid_ = pid;
    ::posix_spawnattr_destroy(&attributes);
}

ChildProcess::~ChildProcess() { kill(); }

void ChildProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace vazadar::testing
