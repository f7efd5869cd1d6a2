#include "VazadarPlatform/Process/CurrentProcess.hpp"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar::CurrentProcess {

int32_t id() { return static_cast<int32_t>(::getpid()); }

bool canWrite(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; }

uint32_t userID() { return ::getuid(); }

bool canExecute(const std::filesystem::path& path) { return ::access(path.c_str(), X_OK) == 0; }

void blockTerminationSignals() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
}

void waitForTerminationSignal() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    UniqueFD fd(signalfd(-1, &mask, SFD_CLOEXEC));
    signalfd_siginfo info;
    while (fd && ::read(fd.get(), &info, sizeof info) < 0 && errno == EINTR) {
    }
}

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> out;
    for (char** entry = ::environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        out.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return out;
}

namespace {

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

void writeStandardError(std::string_view bytes) { writeAll(STDERR_FILENO, bytes); }
void writeStandardOutput(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

void exitNow(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace vazadar::CurrentProcess
