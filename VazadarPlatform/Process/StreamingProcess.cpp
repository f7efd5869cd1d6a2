#include "VazadarPlatform/Process/StreamingProcess.hpp"


#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <tuple>

#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarPlatform/Tasks/ThreadName.hpp"


namespace vazadar {

namespace {

int32_t statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return WTERMSIG(waitStatus);
    return waitStatus;
}

void closeFD(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

std::expected<std::unique_ptr<StreamingProcess>, std::string> StreamingProcess::start(
    const std::filesystem::path& executable, const std::vector<std::string>& arguments, std::optional<std::string> input,
    Handlers handlers) {
    int out[2], err[2], in[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) return std::unexpected(std::string(std::strerror(errno)));
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]), ::close(out[1]);
        return std::unexpected(std::string(std::strerror(errno)));
    }
    if (input && ::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]), ::close(out[1]), ::close(err[0]), ::close(err[1]);
        return std::unexpected(std::string(std::strerror(errno)));
    }
    const auto spawned = ChildSpawn::spawn(executable, arguments, std::nullopt, input ? in[0] : -1, out[1], err[1]);
    const int rc = spawned ? 0 : spawned.error();
    const pid_t pid = spawned ? static_cast<pid_t>(*spawned) : -1;
    ::close(out[1]);
    ::close(err[1]);
    if (input) ::close(in[0]);
    if (rc != 0) {
        ::close(out[0]), ::close(err[0]);
        if (input) ::close(in[1]);
        return std::unexpected(std::string(std::strerror(rc)));
    }
    std::unique_ptr<StreamingProcess> process(new StreamingProcess());
    process->pid_ = pid;
    process->handlers_ = std::move(handlers);
    if (::pipe2(process->wakeFD_, O_CLOEXEC | O_NONBLOCK) != 0) process->wakeFD_[0] = process->wakeFD_[1] = -1;
    if (input) {
        int fd = in[1];
        process->writer_ = std::thread([fd, bytes = std::move(*input)] {
            // A write to a pipe whose reader left raises SIGPIPE on this thread only: kept blocked
            // here and dropped. A reader that never reads is ended by the group's termination.
            sigset_t pipeSet;
            sigemptyset(&pipeSet);
            sigaddset(&pipeSet, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSet, nullptr);
            size_t done = 0;
            while (done < bytes.size()) {
                auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            ::close(fd);
            timespec zero{0, 0};
            while (sigtimedwait(&pipeSet, nullptr, &zero) > 0) {
            }
        });
    }
    auto* raw = process.get();
    int stdoutFD = out[0], stderrFD = err[0];
    process->reader_ = std::thread([raw, stdoutFD, stderrFD] { raw->readLoop(stdoutFD, stderrFD); });
    return process;
}

void StreamingProcess::readLoop(int stdoutFD, int stderrFD) {
    setCurrentThreadName("stream-process");
    char buffer[64 * 1024];
    bool exited = false;
    while (!stopping_.load()) {
        pollfd fds[3];
        nfds_t count = 0;
        int outIndex = -1, errIndex = -1;
        if (stdoutFD >= 0) fds[outIndex = static_cast<int>(count++)] = {stdoutFD, POLLIN, 0};
        if (stderrFD >= 0) fds[errIndex = static_cast<int>(count++)] = {stderrFD, POLLIN, 0};
        if (wakeFD_[0] >= 0) fds[count++] = {wakeFD_[0], POLLIN, 0};
        // Without pipes left, wait for the exit alone, checking now and then.
        int ready = ::poll(fds, count, exited || (stdoutFD >= 0 || stderrFD >= 0) ? 50 : 20);
        if (ready < 0 && errno != EINTR) break;
        for (auto [index, fd, onData, onEnd] :
             {std::tuple{outIndex, &stdoutFD, &handlers_.onStdout, &handlers_.onStdoutEnd},
              std::tuple{errIndex, &stderrFD, &handlers_.onStderr, &handlers_.onStderrEnd}}) {
            if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            auto n = ::read(*fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n > 0) {
                if (*onData && !stopping_.load()) (*onData)(std::string_view(buffer, static_cast<size_t>(n)));
                continue;
            }
            closeFD(*fd);
            if (*onEnd && !stopping_.load()) (*onEnd)();
        }
        if (!exited) {
            int status = 0;
            pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited = true;
                reaped_.store(true);
                if (handlers_.onExit && !stopping_.load()) handlers_.onExit(statusOf(status));
            }
        }
        if (exited && stdoutFD < 0 && stderrFD < 0) break;
    }
    closeFD(stdoutFD);
    closeFD(stderrFD);
}

void StreamingProcess::terminate(double grace) {
    if (pid_ <= 0 || reaped_.load()) return;
    ::kill(-pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(grace);
    while (!reaped_.load() && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // The reader thread may reap it first; either way it is gone.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_.store(true);
            return;
        }
        ::usleep(5000);
    }
    if (!reaped_.load()) ::kill(-pid_, SIGKILL);
}

StreamingProcess::~StreamingProcess() {
    stopping_.store(true);
    if (wakeFD_[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] auto n = ::write(wakeFD_[1], &byte, 1);
    }
    terminate();
    if (reader_.joinable()) reader_.join();
    if (!reaped_.load()) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (writer_.joinable()) writer_.join();
    closeFD(wakeFD_[0]);
    closeFD(wakeFD_[1]);
}

}  // namespace vazadar
