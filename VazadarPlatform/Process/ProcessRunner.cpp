#include "VazadarPlatform/Process/ProcessRunner.hpp"


#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Process/ChildSpawn.hpp"


namespace vazadar {

std::string ProcessOutput::combinedText() const {
    std::string out;
    for (const std::string* s : {&stdout, &stderr}) {
        auto t = unicode::trimWhitespaceAndNewlines(*s);
        if (t.empty()) continue;
        if (!out.empty()) out += '\n';
        out += t;
    }
    return out;
}

namespace ProcessRunner {

namespace {

constexpr double kPollInterval = 0.020;

struct Pipe {
    UniqueFD readEnd;
    UniqueFD writeEnd;
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        readEnd.reset(fds[0]);
        writeEnd.reset(fds[1]);
        return true;
    }
    void closeRead() { readEnd.reset(); }
    void closeWrite() { writeEnd.reset(); }
};

struct Stream {
    int fd = -1;
    std::string bytes;
    bool eof = false;
};

int32_t statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return WTERMSIG(waitStatus);
    return waitStatus;
}

// Starts the child in its own process group with default signal handling, the pipes on its
// standard streams (/dev/null as input when there is none). The pid, or posix_spawn's error.
std::expected<pid_t, int> spawnChild(const ProcessRunRequest& req, Pipe& out, Pipe& err, Pipe& in) {
    return ChildSpawn::spawn(req.executable, req.arguments, req.environment, req.input ? in.readEnd.get() : -1,
                             out.writeEnd.get(), err.writeEnd.get());
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Our ends of the child's pipes: collects its output up to a limit and feeds its input.
class ChildStreams {
public:
    ChildStreams(const ProcessRunRequest& req, Pipe& out, Pipe& err, Pipe& in) : in_(in), maxBytes_(req.maxOutputBytes) {
        streams_[0].fd = out.readEnd.get();
        streams_[1].fd = err.readEnd.get();
        for (auto& s : streams_) setNonBlocking(s.fd);
        if (req.input) {
            pendingInput_ = *req.input;
            inputFD_ = in.writeEnd.get();
            setNonBlocking(inputFD_);
            if (pendingInput_.empty()) closeInput();
        }
    }

    bool outputDone() const { return streams_[0].eof && streams_[1].eof; }
    void closeInput() {
        in_.closeWrite();
        inputFD_ = -1;
    }

    // Waits up to `waitSeconds` for any stream, then moves what is ready.
    void pump(double waitSeconds) {
        pollfd pfds[3];
        int n = 0;
        int map[3];
        for (int i = 0; i < 2; ++i) {
            if (streams_[i].eof) continue;
            pfds[n] = {streams_[i].fd, POLLIN, 0};
            map[n++] = i;
        }
        if (inputFD_ >= 0) {
            pfds[n] = {inputFD_, POLLOUT, 0};
            map[n++] = 2;
        }
        if (n == 0) {
            if (waitSeconds > 0) ::usleep(static_cast<useconds_t>(waitSeconds * 1e6));
            return;
        }
        int timeoutMs = waitSeconds > 0 ? static_cast<int>(waitSeconds * 1000) + 1 : 0;
        int r = ::poll(pfds, n, timeoutMs);
        if (r <= 0) return;
        for (int k = 0; k < n; ++k) {
            if (!pfds[k].revents) continue;
            if (map[k] == 2) writeInput(pfds[k].revents);
            else readStream(streams_[map[k]]);
        }
    }

    // A stream whose reader did not reach end of file in time is left empty.
    std::string text(int index) const {
        return streams_[index].eof ? unicode::sanitizeUTF8(streams_[index].bytes) : std::string();
    }

private:
    void writeInput(short revents) {
        ssize_t w = ::write(inputFD_, pendingInput_.data(), pendingInput_.size());
        if (w > 0) pendingInput_.remove_prefix(static_cast<size_t>(w));
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || pendingInput_.empty() || (revents & (POLLERR | POLLHUP)))
            closeInput();
    }

    void readStream(Stream& s) {
        char buf[65536];
        for (;;) {
            ssize_t got = ::read(s.fd, buf, sizeof buf);
            if (got > 0) {
                size_t room = maxBytes_ > s.bytes.size() ? maxBytes_ - s.bytes.size() : 0;
                s.bytes.append(buf, std::min(room, static_cast<size_t>(got)));
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EINTR)) s.eof = true;
            break;
        }
    }

    Stream streams_[2];
    Pipe& in_;
    size_t maxBytes_;
    std::string_view pendingInput_;
    int inputFD_ = -1;
};

// Writing to a pipe whose reader left must not raise SIGPIPE in this process: blocked for the
// run, and any SIGPIPE our writes raised is dropped before the mask is restored.
class SIGPIPEBlock {
public:
    SIGPIPEBlock() {
        sigemptyset(&pipeSet_);
        sigaddset(&pipeSet_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSet_, &oldSet_);
    }
    ~SIGPIPEBlock() {
        timespec zero{0, 0};
        while (sigtimedwait(&pipeSet_, nullptr, &zero) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &oldSet_, nullptr);
    }
    SIGPIPEBlock(const SIGPIPEBlock&) = delete;
    SIGPIPEBlock& operator=(const SIGPIPEBlock&) = delete;

private:
    sigset_t pipeSet_;
    sigset_t oldSet_;
};

}  // namespace

std::expected<ProcessOutput, ProcessRunnerError> runBlocking(const ProcessRunRequest& req) {
    if (req.shouldCancel && req.shouldCancel()) return ProcessOutput{15, "", "", true};

    Pipe out, err, in;
    if (!out.open() || !err.open() || (req.input && !in.open())) {
        return std::unexpected(ProcessRunnerError{ProcessRunnerError::Kind::launchFailed, req.executable.string(), std::strerror(errno)});
    }
    auto spawned = spawnChild(req, out, err, in);
    if (!spawned) {
        return std::unexpected(
            ProcessRunnerError{ProcessRunnerError::Kind::launchFailed, req.executable.string(), std::strerror(spawned.error())});
    }
    const pid_t pid = *spawned;
    out.closeWrite();
    err.closeWrite();
    in.closeRead();
    ChildStreams streams(req, out, err, in);

    const double deadline = monotonicSeconds() + (req.timeout > 0 ? req.timeout : 0);
    bool exited = false;
    int waitStatus = 0;
    bool timedOut = false;
    double killAt = -1;        // when SIGKILL goes after SIGTERM
    double readersUntil = -1;  // drain deadline after exit
    {
        SIGPIPEBlock noSIGPIPE;
        for (;;) {
            if (!exited && ::waitpid(pid, &waitStatus, WNOHANG) == pid) {
                exited = true;
                readersUntil = monotonicSeconds() + req.readerGrace;
            }
            double now = monotonicSeconds();
            if (exited) {
                if (streams.outputDone() || now >= readersUntil) break;
                streams.pump(std::min(kPollInterval, readersUntil - now));
                continue;
            }
            if (killAt < 0) {
                if ((req.shouldCancel && req.shouldCancel()) || now >= deadline) {
                    timedOut = true;
                    ::kill(-pid, SIGTERM);
                    killAt = now + req.terminateGrace;
                }
            } else if (now >= killAt) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &waitStatus, 0);
                exited = true;
                readersUntil = monotonicSeconds() + req.readerGrace;
                continue;
            }
            streams.pump(kPollInterval);
        }
        streams.closeInput();
    }

    ProcessOutput result;
    result.status = statusOf(waitStatus);
    result.stdout = streams.text(0);
    result.stderr = streams.text(1);
    result.timedOut = timedOut;
    result.pid = pid;
    result.outputComplete = streams.outputDone();
    return result;
}

std::future<std::expected<ProcessOutput, ProcessRunnerError>> run(ProcessRunRequest request) {
    return std::async(std::launch::async, [request = std::move(request)] { return runBlocking(request); });
}

}  // namespace ProcessRunner
}  // namespace vazadar
