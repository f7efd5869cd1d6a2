#include "VazadarDevice/Transport/HIDTrace.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <random>
#include <map>

#include <fmt/format.h>

#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarDevice/Writer/SystemClock.hpp"
#include "VazadarDevice/Transport/HexDump.hpp"
#include "VazadarDevice/Writer/ImageReports.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::string newUUID() {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    uint64_t a = gen(), b = gen();
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    return fmt::format("{:08X}-{:04X}-{:04X}-{:04X}-{:012X}", a >> 32, (a >> 16) & 0xFFFF, a & 0xFFFF, b >> 48,
                       b & 0xFFFFFFFFFFFFull);
}

// Deletes the trace rings of earlier runs beyond the newest `keep`.
void pruneOldRings(const fs::path& dir, const std::string& currentStem, size_t keep) {
    std::error_code ec;
    std::map<std::string, std::pair<fs::file_time_type, std::vector<fs::path>>> rings;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        auto name = entry.path().filename().string();
        if (name.rfind("hid-trace-", 0) != 0 || name.size() < 16 || name.substr(name.size() - 4) != ".log") continue;
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        auto body = name.substr(10, name.size() - 14);
        auto dash = body.rfind('-');
        if (dash == std::string::npos) continue;
        auto stem = body.substr(0, dash);
        if (stem == currentStem) continue;
        auto& ring = rings[stem];
        auto time = entry.last_write_time(ec);
        if (ring.second.empty() || time > ring.first) ring.first = time;
        ring.second.push_back(entry.path());
    }
    if (rings.size() <= keep) return;
    std::vector<std::pair<fs::file_time_type, std::string>> order;
    for (const auto& [stem, ring] : rings) order.emplace_back(ring.first, stem);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = keep; i < order.size(); ++i) {
        for (const auto& path : rings[order[i].second].second) fs::remove(path, ec);
    }
}

}  // namespace

fs::path HIDTrace::defaultDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    fs::path base;
    if (state && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/") / ".local" / "state";
    }
    return base / "Vazadar" / "logs";
}

std::shared_ptr<HIDTrace> HIDTrace::fromEnvironment() {
    const char* flag = std::getenv("VAZADAR_HID_TRACE");
    if (!flag || std::string(flag) != "1") return nullptr;
    return make(defaultDirectory(), 16777216);
}

std::shared_ptr<HIDTrace> HIDTrace::make(const fs::path& directory, size_t sizeCap) {
    if (!OwnerOnlyFile::makeFolder(directory)) return nullptr;
    std::shared_ptr<HIDTrace> trace(new HIDTrace());
    trace->self_ = trace;
    trace->sizeCap_ = std::max<size_t>(sizeCap, 16384);
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string stem = fmt::format("{}-{}-{}", seconds, CurrentProcess::id(), newUUID());
    for (int n = 0; n < ringSize; ++n) trace->paths_.push_back(directory / fmt::format("hid-trace-{}-{}.log", stem, n));
    trace->file_ = OwnerOnlyFile::create(trace->paths_[0]);
    if (!trace->file_) return nullptr;
    pruneOldRings(directory, stem, keptOldRings);
    trace->queue_ = std::make_unique<SerialQueue>("com.vazadar.app.hid-trace");
    return trace;
}

HIDTrace::~HIDTrace() {
    if (queue_) queue_->stop();
}

void HIDTrace::record(const std::string& direction, const std::vector<uint8_t>& bytes, std::optional<int32_t> result) {
    Record rec;
    rec.time = SystemClock::monotonicNow() / 1000;
    rec.direction = direction;
    rec.bytes = bytes;
    rec.result = result;
    bool schedule = false;
    {
        std::lock_guard guard(lock_);
        if (direction == "output" && bytes.size() >= 20 && bytes[0] == 0x14) {
            if (bytes[4] & 0x80) {
                ++image_;
                int x = (bytes[9] << 8) | bytes[10];
                int y = (bytes[11] << 8) | bytes[12];
                using G = KeypadGeometry;
                key_ = static_cast<int>(((y - G::originY) / G::pitch) * G::columns + (x - G::originX) / G::pitch);
                uint32_t length = (uint32_t(bytes[17]) << 16) | (uint32_t(bytes[18]) << 8) | bytes[19];
                chunks_ = static_cast<int>(imageReportCount(length));
            }
            chunk_ = bytes[4] & 0x0F;
        }
        bool belongs = !bytes.empty() && (bytes[0] == 0x14 || (bytes.size() >= 4 && bytes[0] == 0x13 && bytes[3] == 0x2B));
        if (belongs) {
            rec.key = key_;
            rec.image = image_;
            rec.chunks = chunks_;
            rec.chunk = (direction == "input" && bytes.size() >= 5) ? (bytes[4] & 0x0F) : chunk_;
        }
        if (pending_.size() >= maxPending) {
            pending_.erase(pending_.begin());
            ++dropped_;
        }
        pending_.push_back(std::move(rec));
        if (!scheduled_) {
            scheduled_ = true;
            schedule = true;
        }
    }
    if (schedule) {
        std::weak_ptr<HIDTrace> weak = self_;
        queue_->async([weak] {
            if (auto self = weak.lock()) self->flush();
        });
    }
}

std::string HIDTrace::formatLine(const Record& r) {
    std::string label = "VLP";
    if (!r.bytes.empty() && r.bytes[0] == 0x11) label = "HID++";
    else if (r.bytes.size() >= 6 && r.bytes[0] == 0x13 && r.bytes[3] == 0x10) label = fmt::format("status={:02X}", r.bytes[5]);
    std::string line = fmt::format("{}us {} {} key={} image={} chunk={}/{} bytes={}", r.time, r.direction, label,
                                   r.key ? std::to_string(*r.key) : std::string("-"), r.image, r.chunk, r.chunks,
                                   r.bytes.size());
    if (r.result) line += fmt::format(" result=0x{:08X}", static_cast<uint32_t>(*r.result));
    line += " hex=" + hexDump(r.bytes, static_cast<int>(std::min<size_t>(r.bytes.size(), 1u << 30)));
    return line;
}

bool HIDTrace::rotate() {
    VAZADAR_DCHECK_ON(queue_);
    file_.reset();
    slot_ = (slot_ + 1) % ringSize;
    file_ = OwnerOnlyFile::create(paths_[slot_]);
    if (!file_) return false;
    written_ = 0;
    return true;
}

void HIDTrace::flush() {
    VAZADAR_DCHECK_ON(queue_);
    for (;;) {
        std::vector<Record> batch;
        size_t dropped = 0;
        {
            std::lock_guard guard(lock_);
            batch.swap(pending_);
            dropped = dropped_;
            dropped_ = 0;
            if (batch.empty() && dropped == 0) {
                scheduled_ = false;
                return;
            }
        }
        std::vector<std::string> lines;
        if (dropped > 0) lines.push_back(fmt::format("GAP dropped={} (trace disk backlog)", dropped));
        for (const auto& r : batch) lines.push_back(formatLine(r));
        for (auto& line : lines) {
            line.push_back('\n');
            bool ok = file_.has_value();
            if (ok && written_ + line.size() > sizeCap_) ok = rotate();
            if (ok) ok = file_->write(line);
            if (!ok) {
                std::lock_guard guard(lock_);
                scheduled_ = false;
                return;
            }
            written_ += line.size();
        }
    }
}

void HIDTrace::waitUntilFlushed() {
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard guard(lock_);
            if (!scheduled_ && pending_.empty()) return;
        }
        queue_->sync([] {});
    }
}

}  // namespace vazadar
