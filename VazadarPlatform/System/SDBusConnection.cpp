#include "VazadarPlatform/System/SDBusConnection.hpp"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

struct SDBusConnection::Watch {
    explicit Watch(boost::asio::io_context& io, int fd) : descriptor(io, fd), timer(io) {}
    // The descriptor belongs to the bus.
    ~Watch() { descriptor.release(); }

    boost::asio::posix::stream_descriptor descriptor;
    boost::asio::steady_timer timer;
    uint64_t generation = 0;
};

namespace {

uint64_t monotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

std::string failure(const char* step, int r) {
    return std::string("The D-Bus connection could not be made (") + step + ": " + std::strerror(-r) + ").";
}

}  // namespace

SDBusConnection::SDBusConnection(std::string label) : queue_(std::move(label)) {}

SDBusConnection::~SDBusConnection() {
    queue_.sync([this] { close(); });
    queue_.stop();
}

std::expected<std::unique_ptr<SDBusConnection>, std::string> SDBusConnection::open(
    const std::optional<std::string>& address, std::string label, double callTimeout) {
    std::unique_ptr<SDBusConnection> connection(new SDBusConnection(std::move(label)));
    auto opened = connection->queue_.sync([&]() -> std::expected<void, std::string> {
        sd_bus* bus = nullptr;
        int r = 0;
        if (!address || address->empty()) {
            r = sd_bus_open_system(&bus);
            if (r < 0) return std::unexpected(failure("system bus", r));
        } else {
            if ((r = sd_bus_new(&bus)) < 0) return std::unexpected(failure("new", r));
            if ((r = sd_bus_set_address(bus, address->c_str())) < 0 || (r = sd_bus_set_bus_client(bus, 1)) < 0 ||
                (r = sd_bus_start(bus)) < 0) {
                sd_bus_unref(bus);
                return std::unexpected(failure("start", r));
            }
        }
        if (callTimeout > 0 && callTimeout < 3600)
            sd_bus_set_method_call_timeout(bus, static_cast<uint64_t>(callTimeout * 1e6));
        int fd = sd_bus_get_fd(bus);
        if (fd < 0) {
            sd_bus_flush_close_unref(bus);
            return std::unexpected(failure("descriptor", fd));
        }
        connection->bus_ = bus;
        connection->watch_ = std::make_unique<Watch>(connection->queue_.context(), fd);
        connection->pump();
        return {};
    });
    if (!opened) return std::unexpected(opened.error());
    return connection;
}

void SDBusConnection::close() {
    VAZADAR_DCHECK_ON(queue_);
    if (watch_) {
        ++watch_->generation;
        watch_->descriptor.cancel();
        watch_->timer.cancel();
        watch_.reset();
    }
    if (bus_) bus_ = sd_bus_flush_close_unref(bus_);
}

void SDBusConnection::pump() {
    VAZADAR_DCHECK_ON(queue_);
    while (bus_) {
        int r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            // The peer closed the connection; nothing more will arrive.
            close();
            return;
        }
        if (r == 0) break;
    }
    if (bus_) arm();
}

void SDBusConnection::arm() {
    if (!watch_) return;
    const uint64_t generation = ++watch_->generation;
    watch_->descriptor.cancel();
    watch_->timer.cancel();
    auto again = [this, generation](const boost::system::error_code& error) {
        if (error || !watch_ || watch_->generation != generation) return;
        pump();
    };
    const int events = sd_bus_get_events(bus_);
    watch_->descriptor.async_wait((events & POLLOUT) ? boost::asio::posix::descriptor_base::wait_write
                                                     : boost::asio::posix::descriptor_base::wait_read,
                                  again);
    uint64_t deadline = 0;
    if (sd_bus_get_timeout(bus_, &deadline) >= 0 && deadline != UINT64_MAX) {
        const uint64_t now = monotonicMicroseconds();
        watch_->timer.expires_after(std::chrono::microseconds(deadline > now ? deadline - now : 0));
        watch_->timer.async_wait(again);
    }
}

}  // namespace vazadar
