#pragma once
// One sd-bus client connection served by its own serial queue: the bus is used only on that
// queue, and the queue processes whatever arrives on the bus socket.
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"

struct sd_bus;

namespace vazadar {

class SDBusConnection {
public:
    // The system bus when `address` is empty, else the bus at `address` as a client. A method
    // call gives up after `callTimeout` seconds. The error is a whole sentence.
    static std::expected<std::unique_ptr<SDBusConnection>, std::string> open(const std::optional<std::string>& address,
                                                                             std::string label, double callTimeout = 2.0);
    // Closes the bus on its queue, then stops the queue.
    ~SDBusConnection();
    SDBusConnection(const SDBusConnection&) = delete;
    SDBusConnection& operator=(const SDBusConnection&) = delete;

    SerialQueue& queue() { return queue_; }
    // On the queue only; null once closed.
    sd_bus* bus() const { return bus_; }
    // On the queue: handles every message that waits, sends what is queued and waits for the
    // socket again. Call it after work that wrote to the bus or read from it.
    void pump();
    // On the queue: closes the bus; nothing more is processed.
    void close();

private:
    struct Watch;
    explicit SDBusConnection(std::string label);
    void arm();

    SerialQueue queue_;
    sd_bus* bus_ = nullptr;
    std::unique_ptr<Watch> watch_;
};

}  // namespace vazadar
