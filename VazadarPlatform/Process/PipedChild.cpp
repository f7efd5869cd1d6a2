#include "VazadarPlatform/Process/PipedChild.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Net/FDTransport.hpp"
#include "VazadarPlatform/Process/ChildSpawn.hpp"

namespace vazadar {

namespace asio = boost::asio;

struct PipedChild::Parts : std::enable_shared_from_this<PipedChild::Parts> {
    explicit Parts(asio::io_context& context) : output(context), exit(context) {}

    asio::posix::stream_descriptor output;
    asio::posix::stream_descriptor exit;
    UniqueFD input;
    Handlers handlers;
    bool live = true;
    bool reaped = false;
    int32_t pid = -1;
    std::array<char, 64 * 1024> buffer{};

    void readOutput() {
        output.async_read_some(asio::buffer(buffer), [self = shared_from_this()](boost::system::error_code error, size_t n) {
            if (!self->live) return;
            if (error || n == 0) {
                if (self->handlers.onOutput) self->handlers.onOutput({});
                return;
            }
            if (self->handlers.onOutput) self->handlers.onOutput(std::string_view(self->buffer.data(), n));
            if (self->live) self->readOutput();
        });
    }

    void waitExit() {
        exit.async_wait(asio::posix::stream_descriptor::wait_read, [self = shared_from_this()](boost::system::error_code error) {
            if (!self->live || error) return;
            int status = 0;
            if (::waitpid(self->pid, &status, WNOHANG) == self->pid) self->reaped = true;
            if (self->handlers.onExit) self->handlers.onExit();
        });
    }
};

namespace {

// Closes on exec so no other child inherits the ends.
bool makePipe(UniqueFD& readEnd, UniqueFD& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return true;
}

// SIGTERM to the group, SIGKILL after a grace period, until the child is reaped.
void reapInBackground(int32_t pid) {
    std::thread([pid] {
        ::kill(-pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) != 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(-pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

std::expected<std::unique_ptr<PipedChild>, int> PipedChild::start(
    asio::io_context& context, const std::filesystem::path& executable, const std::vector<std::string>& arguments,
    const std::optional<std::map<std::string, std::string>>& environment, Handlers handlers) {
    ignoreSIGPIPE();
    UniqueFD inRead, inWrite, outRead, outWrite;
    if (!makePipe(inRead, inWrite) || !makePipe(outRead, outWrite)) return std::unexpected(errno);
    UniqueFD null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!null) return std::unexpected(errno);
    auto pid = ChildSpawn::spawn(executable, arguments, environment, inRead.get(), outWrite.get(), null.get());
    if (!pid) return std::unexpected(pid.error());
    inRead.reset();
    outWrite.reset();

    std::unique_ptr<PipedChild> child(new PipedChild());
    child->pid_ = *pid;
    auto parts = std::make_shared<Parts>(context);
    parts->pid = *pid;
    parts->handlers = std::move(handlers);
    const int flags = ::fcntl(inWrite.get(), F_GETFL);
    if (flags < 0 || ::fcntl(inWrite.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        const int error = errno;
        reapInBackground(*pid);
        return std::unexpected(error);
    }
    parts->input = std::move(inWrite);
    parts->output.assign(outRead.release());
    const int pidFD = static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0));
    if (pidFD >= 0) parts->exit.assign(pidFD);
    child->parts_ = parts;
    parts->readOutput();
    if (pidFD >= 0) parts->waitExit();
    return child;
}

PipedChild::~PipedChild() {
    if (!parts_) return;
    parts_->live = false;
    boost::system::error_code ignored;
    parts_->output.cancel(ignored);
    parts_->output.close(ignored);
    parts_->exit.cancel(ignored);
    parts_->exit.close(ignored);
    parts_->input.reset();
    if (!parts_->reaped) reapInBackground(pid_);
}

bool PipedChild::write(std::string_view bytes) {
    if (!parts_ || !parts_->input) return false;
    if (bytes.empty()) return true;
    const ssize_t n = ::write(parts_->input.get(), bytes.data(), bytes.size());
    return n >= 0 && static_cast<size_t>(n) == bytes.size();
}

}  // namespace vazadar
