#include "VazadarDevice/Transport/HIDPPClient.hpp"

#include <chrono>

#include <fmt/format.h>

#include "VazadarDevice/Writer/SystemClock.hpp"

namespace vazadar {

std::vector<uint8_t> HIDPPClient::makeLongReport(uint8_t feature, uint8_t function, const std::vector<uint8_t>& params) {
    std::vector<uint8_t> report(20, 0);
    report[0] = 0x11;
    report[1] = 0xFF;
    report[2] = feature;
    report[3] = static_cast<uint8_t>((function << 4) | softwareID);
    for (size_t i = 0; i < params.size() && i < 16; ++i) report[4 + i] = params[i];
    return report;
}

uint64_t HIDPPClient::generation() {
    std::lock_guard guard(cond_);
    return generation_;
}

void HIDPPClient::cancel() {
    {
        std::lock_guard guard(cond_);
        ++generation_;
    }
    changed_.notify_all();
}

HIDPPClient::Result HIDPPClient::call(uint8_t feature, uint8_t function, const std::vector<uint8_t>& params,
                                      int retries, std::optional<uint64_t> generation, double timeout) {
    if (generation) {
        std::lock_guard guard(cond_);
        if (generation_ != *generation) return std::unexpected(HIDPPError::cancelled());
    }
    if (retries < 0) retries = 0;
    double bound = timeout * (retries + 1) + 0.25;
    auto lockDeadline = SystemClock::timePoint(satAdd(SystemClock::monotonicNow(), nanosFromSeconds(bound)));
    std::unique_lock request(requestLock_, std::defer_lock);
    if (!request.try_lock_until(lockDeadline)) return std::unexpected(HIDPPError::busy());
    // Time-out lines are logged once the request lock is free.
    std::vector<std::string> lines;
    auto result = callLocked(feature, function, params, retries, generation, timeout, lines);
    request.unlock();
    if (log)
        for (const auto& line : lines) log(line);
    return result;
}

HIDPPClient::Result HIDPPClient::callLocked(uint8_t feature, uint8_t function, const std::vector<uint8_t>& params,
                                            int retries, std::optional<uint64_t> generation, double timeout,
                                            std::vector<std::string>& lines) {
    auto report = makeLongReport(feature, function, params);
    uint64_t adopted;
    {
        std::lock_guard guard(cond_);
        adopted = generation ? *generation : generation_;
    }
    int attempt = 0;
    for (;;) {
        {
            std::lock_guard guard(cond_);
            if (generation_ != adopted) return std::unexpected(HIDPPError::cancelled());
            pending_ = std::make_pair(report[2], report[3]);
            reply_.reset();
        }
        if (auto written = write_(report); !written) {
            std::lock_guard guard(cond_);
            pending_.reset();
            return std::unexpected(HIDPPError::writeFailed(written.error()));
        }
        auto deadline = SystemClock::timePoint(satAdd(SystemClock::monotonicNow(), nanosFromSeconds(timeout)));
        std::optional<std::vector<uint8_t>> reply;
        bool generationChanged;
        {
            std::unique_lock guard(cond_);
            changed_.wait_until(guard, deadline, [&] { return reply_.has_value() || generation_ != adopted; });
            generationChanged = generation_ != adopted;
            reply = std::move(reply_);
            pending_.reset();
            reply_.reset();
        }
        if (reply) {
            if ((*reply)[2] == 0xFF) return std::unexpected(HIDPPError::device(reply->size() >= 6 ? (*reply)[5] : 0));
            return *reply;
        }
        if (generationChanged) return std::unexpected(HIDPPError::cancelled());
        ++attempt;
        lines.push_back(fmt::format("HID++ timeout feat 0x{:02X} fn {} (attempt {})", feature, function, attempt));
        if (retries < attempt) return std::unexpected(HIDPPError::timeout());
    }
}

bool HIDPPClient::handleInputReport(const std::vector<uint8_t>& r) {
    if (r.size() < 5 || r[0] != 0x11 || r[1] != 0xFF) return false;
    {
        std::lock_guard guard(cond_);
        if (!pending_) return false;
        auto [f, fb] = *pending_;
        bool match = (r[2] == f && r[3] == fb) || (r[2] == 0xFF && r[3] == f && r[4] == fb);
        if (!match) return false;
        reply_ = r;
        pending_.reset();
    }
    changed_.notify_all();
    return true;
}

}  // namespace vazadar
