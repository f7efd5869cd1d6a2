#pragma once
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "VazadarDevice/Keypad/TimedLock.hpp"
#include "VazadarDevice/Transport/HIDPPError.hpp"
#include "VazadarDevice/Transport/TransportError.hpp"

namespace vazadar {

// Keeps a HID++ request from being written in the middle of a key image.
class HIDOutputGate {
public:
    TimedLock lock;
};

// HID++ 2.0 over 20-byte long reports: one request in flight, per-attempt time-out, retries.
class HIDPPClient {
public:
    using Write = std::function<std::expected<void, TransportError>(const std::vector<uint8_t>&)>;
    using Result = std::expected<std::vector<uint8_t>, HIDPPError>;

    static constexpr uint8_t softwareID = 0x0E;

    explicit HIDPPClient(Write write) : write_(std::move(write)) {}

    static std::vector<uint8_t> makeLongReport(uint8_t feature, uint8_t function, const std::vector<uint8_t>& params);

    // `generation` nullopt: the current one.
    Result call(uint8_t feature, uint8_t function, const std::vector<uint8_t>& params, int retries,
                std::optional<uint64_t> generation, double timeout);

    // True when the report was the awaited reply and has been consumed.
    bool handleInputReport(const std::vector<uint8_t>& report);

    // Ends every call in progress or started with the old generation as cancelled.
    void cancel();
    uint64_t generation();

    std::function<void(const std::string&)> log;

private:
    // Under the request lock; time-out lines go to `lines`.
    Result callLocked(uint8_t feature, uint8_t function, const std::vector<uint8_t>& params, int retries,
                      std::optional<uint64_t> generation, double timeout, std::vector<std::string>& lines);

    Write write_;
    TimedLock requestLock_;
    std::mutex cond_;
    std::condition_variable changed_;
    std::optional<std::pair<uint8_t, uint8_t>> pending_;
    std::optional<std::vector<uint8_t>> reply_;
    uint64_t generation_ = 0;
};

}  // namespace vazadar
