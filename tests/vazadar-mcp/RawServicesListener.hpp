#pragma once
// A services socket that is not the real server: each accepted connection is handed to the
// test's handler on the listener's thread, for the hand-shakes and answers the real server
// never sends.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/WaitFor.hpp"
#include "tests/vazadar-mcp/TimedLineReader.hpp"

namespace vazadar::testing {

class RawConnection {
public:
    explicit RawConnection(int fd) : fd_(fd), reader_(fd) {}
    std::optional<std::string> readLine(double seconds = defaultWaitLimit) { return reader_.readLine(seconds); }
    // Everything until the peer closes.
    void readToEnd() {
        while (readLine()) {
        }
    }
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t wrote = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (wrote <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        }
        return true;
    }

private:
    int fd_;
    TimedLineReader reader_;
};

class RawServicesListener {
public:
    using Handler = std::function<void(RawConnection&, int index)>;

    RawServicesListener(const std::string& path, Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ::unlink(path.c_str());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        thread_ = std::thread([this] {
            for (int index = 0;; ++index) {
                int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0) return;
                accepted_ = index + 1;
                RawConnection raw(connection);
                handler_(raw, index);
                ::close(connection);
                handled_ = index + 1;
            }
        });
    }
    ~RawServicesListener() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    RawServicesListener(const RawServicesListener&) = delete;
    RawServicesListener& operator=(const RawServicesListener&) = delete;

    bool listening() const { return fd_ >= 0; }
    int accepted() const { return accepted_; }
    // Connections whose handler returned and which were closed.
    int handled() const { return handled_; }

private:
    Handler handler_;
    int fd_ = -1;
    std::atomic<int> accepted_{0};
    std::atomic<int> handled_{0};
    std::thread thread_;
};

}  // namespace vazadar::testing
