#include "VazadarDevice/Sim/KeypadSim.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <cairo.h>

#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarDevice/Writer/SystemClock.hpp"
#include "VazadarDevice/Writer/ImageReports.hpp"
#include "VazadarPlatform/Net/SeqPacketSocket.hpp"
#include "VazadarPlatform/Tasks/FDPoll.hpp"

namespace vazadar {

namespace {
constexpr uint16_t keepAliveFeature = 0x0008;
constexpr uint16_t reprogFeature = 0x1B04;
constexpr uint16_t brightnessFeature = 0x8040;

std::array<uint8_t, 16> initialReporting(uint16_t control, uint8_t flags) {
    std::array<uint8_t, 16> r{};
    r[0] = static_cast<uint8_t>(control >> 8);
    r[1] = static_cast<uint8_t>(control & 0xFF);
    r[2] = flags;
    return r;
}
}  // namespace

KeypadSim::KeypadSim(Options options) : options_(options) {
    brightness_ = options.brightnessValue;
    reporting_[0x01A1] = initialReporting(0x01A1, options.pageButtonFlags);
    reporting_[0x01A2] = initialReporting(0x01A2, options.pageButtonFlags);
}

KeypadSim::~KeypadSim() { disconnect(); }

void KeypadSim::notifyChange() {
    {
        std::lock_guard guard(lock_);
        ++changes_;
    }
    changed_.notify_all();
}

void KeypadSim::attach(UniqueFD connection) {
    disconnect();
    uint64_t session;
    const int fd = connection.get();
    {
        std::lock_guard guard(lock_);
        fd_ = std::move(connection);
        session = ++session_;
        assembly_ = {};
        staged_ = {};
        keepAliveDeadline_.reset();
        delayed_.clear();
    }
    thread_ = std::thread([this, fd, session] { serve(fd, session); });
    notifyChange();
}

void KeypadSim::disconnect() {
    UniqueFD fd;
    {
        std::lock_guard guard(lock_);
        fd = std::move(fd_);
        ++session_;
    }
    wake_.signal();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
        else thread_.join();
    }
    if (fd) {
        std::lock_guard send(sendLock_);
        fd.reset();
    }
    notifyChange();
}

bool KeypadSim::connected() {
    std::lock_guard guard(lock_);
    return fd_.valid();
}

void KeypadSim::send(const std::vector<uint8_t>& report) {
    std::lock_guard send(sendLock_);
    int fd;
    {
        std::lock_guard guard(lock_);
        fd = fd_.get();
    }
    if (fd < 0) return;
    (void)SeqPacketSocket::send(fd, report);
}

void KeypadSim::sendRaw(const std::vector<uint8_t>& report) { send(report); }

void KeypadSim::pressKeys(const std::set<int>& held) {
    std::vector<uint8_t> r(20, 0);
    r[0] = 0x13; r[1] = 0xFF; r[2] = 0x02; r[3] = 0x00; r[5] = 0x01;
    size_t i = 6;
    for (int k : held)
        if (k >= 0 && k <= 8 && i < r.size()) r[i++] = static_cast<uint8_t>(k + 1);
    send(r);
}

void KeypadSim::pressPages(const std::set<PageButton>& held) {
    std::vector<uint8_t> r(20, 0);
    r[0] = 0x11; r[1] = 0xFF; r[2] = reprogIndex; r[3] = 0x00;
    size_t i = 4;
    {
        std::lock_guard guard(lock_);
        if (!options_.reprog) return;
        for (auto b : held) {
            uint16_t cid = b == PageButton::left ? 0x01A1 : 0x01A2;
            if (!(reporting_[cid][2] & 0x01)) continue;  // not diverted: handled natively
            r[i++] = static_cast<uint8_t>(cid >> 8);
            r[i++] = static_cast<uint8_t>(cid & 0xFF);
        }
    }
    send(r);
}

void KeypadSim::sendDisplayStatus(uint8_t status) {
    std::vector<uint8_t> r(20, 0);
    r[0] = 0x13; r[1] = 0xFF; r[2] = 0x02; r[3] = 0x10; r[5] = status;
    send(r);
}

void KeypadSim::expireKeepAlive() {
    {
        std::lock_guard guard(lock_);
        keepAliveDeadline_.reset();
    }
    std::vector<uint8_t> r(20, 0);
    r[0] = 0x11; r[1] = 0xFF; r[2] = keepAliveIndex; r[3] = 0x00;
    send(r);
}

void KeypadSim::failFunction(uint16_t featureID, uint8_t function, uint8_t errorCode, int times) {
    std::lock_guard guard(lock_);
    faults_[{featureID, function}] = Fault{errorCode, times};
}
void KeypadSim::muteFunction(uint16_t featureID, uint8_t function, int times) {
    std::lock_guard guard(lock_);
    faults_[{featureID, function}] = Fault{0, times};
}
void KeypadSim::clearFaults() {
    std::lock_guard guard(lock_);
    faults_.clear();
    busyImages_ = 0;
    dropAcks_ = 0;
    delayedAcks_ = 0;
    readbackOverride_.clear();
}
void KeypadSim::answerBusy(int images) {
    std::lock_guard guard(lock_);
    busyImages_ = images;
}
void KeypadSim::dropAcks(int reports) {
    std::lock_guard guard(lock_);
    dropAcks_ = reports;
}
void KeypadSim::delayAcks(uint64_t nanoseconds, int reports) {
    std::lock_guard guard(lock_);
    ackDelay_ = nanoseconds;
    delayedAcks_ = reports;
}
void KeypadSim::failWrites() {
    std::lock_guard guard(lock_);
    if (fd_) SeqPacketSocket::shutdownRead(fd_.get());
}
void KeypadSim::overrideReadback(uint16_t control, std::optional<std::array<uint8_t, 16>> bytes) {
    std::lock_guard guard(lock_);
    if (bytes) readbackOverride_[control] = *bytes;
    else readbackOverride_.erase(control);
}
void KeypadSim::setBrightnessSilently(uint16_t value) {
    std::lock_guard guard(lock_);
    brightness_ = value;
}

std::array<KeypadSim::Key, 9> KeypadSim::shown() {
    std::lock_guard guard(lock_);
    return shown_;
}
std::optional<DecodedImage> KeypadSim::shownImage(int key) {
    if (key < 0 || key > 8) return std::nullopt;
    std::vector<uint8_t> jpeg;
    {
        std::lock_guard guard(lock_);
        jpeg = shown_[static_cast<size_t>(key)].jpeg;
    }
    if (jpeg.empty()) return std::nullopt;
    return decodeJPEG(jpeg);
}
uint64_t KeypadSim::commits() {
    std::lock_guard guard(lock_);
    return commits_;
}
uint64_t KeypadSim::imagesReceived() {
    std::lock_guard guard(lock_);
    return images_;
}
uint64_t KeypadSim::reportsReceived() {
    std::lock_guard guard(lock_);
    return reports_;
}
uint64_t KeypadSim::keepAlives() {
    std::lock_guard guard(lock_);
    return keepAlives_;
}
uint16_t KeypadSim::brightness() {
    std::lock_guard guard(lock_);
    return brightness_;
}
bool KeypadSim::diverted(uint16_t control) {
    std::lock_guard guard(lock_);
    return reporting_[control][2] & 0x01;
}
std::array<uint8_t, 16> KeypadSim::controlReporting(uint16_t control) {
    std::lock_guard guard(lock_);
    return reporting_[control];
}
std::vector<KeypadSim::Request> KeypadSim::requests() {
    std::lock_guard guard(lock_);
    return requests_;
}
void KeypadSim::clearRequests() {
    std::lock_guard guard(lock_);
    requests_.clear();
}

bool KeypadSim::waitUntil(const std::function<bool()>& predicate, double seconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        if (predicate()) return true;
        std::unique_lock guard(lock_);
        uint64_t seen = changes_;
        if (std::chrono::steady_clock::now() >= deadline) {
            guard.unlock();
            return predicate();
        }
        changed_.wait_until(guard, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)),
                            [&] { return changes_ != seen; });
    }
}

std::optional<uint16_t> KeypadSim::featureAt(uint8_t index) const {
    if (index == 0x00) return 0x0000;
    if (index == keepAliveIndex && options_.keepAlive) return keepAliveFeature;
    if (index == reprogIndex && options_.reprog) return reprogFeature;
    if (index == brightnessIndex && options_.brightness) return brightnessFeature;
    return std::nullopt;
}

void KeypadSim::serve(int fd, uint64_t session) {
    std::vector<uint8_t> buffer(8192);
    bool readable = true;
    for (;;) {
        uint64_t now = SystemClock::monotonicNow();
        int timeout = -1;
        std::vector<std::vector<uint8_t>> due;
        bool expire = false;
        {
            std::lock_guard guard(lock_);
            if (session_ != session) return;
            for (auto it = delayed_.begin(); it != delayed_.end();) {
                if (it->due <= now) {
                    due.push_back(std::move(it->report));
                    it = delayed_.erase(it);
                } else {
                    ++it;
                }
            }
            if (keepAliveDeadline_ && *keepAliveDeadline_ <= now) {
                keepAliveDeadline_.reset();
                expire = true;
            }
            uint64_t next = UINT64_MAX;
            for (const auto& d : delayed_) next = std::min(next, d.due);
            if (keepAliveDeadline_) next = std::min(next, *keepAliveDeadline_);
            if (next != UINT64_MAX) timeout = static_cast<int>(std::min<uint64_t>(satSub(next, now) / 1'000'000 + 1, 1000));
        }
        for (const auto& r : due) send(r);
        if (!due.empty()) notifyChange();
        if (expire) expireKeepAlive();
        PollItem items[2] = {{wake_.fd()}, {fd, readable}};
        if (pollFDs(items, timeout) < 0) return;
        if (items[0].readable) {
            wake_.drain();
            std::lock_guard guard(lock_);
            if (session_ != session) return;
        }
        if (readable && items[1].ready()) {
            PacketRead read = SeqPacketSocket::receive(fd, buffer);
            if (read.size > 0) {
                handle(std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(read.size)));
                notifyChange();
            } else if (read.ended) {
                // Our read side was shut down (write failures) or the peer closed.
                readable = false;
                notifyChange();
            }
        }
    }
}

void KeypadSim::handle(const std::vector<uint8_t>& report) {
    if (report.empty()) return;
    {
        std::lock_guard guard(lock_);
        ++reports_;
    }
    if (report[0] == 0x11 && report.size() >= 20) handleHIDPP(report);
    else if (report[0] == 0x14 && report.size() == imageReportSize) handleImage(report);
}

void KeypadSim::handleHIDPP(const std::vector<uint8_t>& request) {
    const uint8_t index = request[2];
    const uint8_t function = request[3] >> 4;
    std::vector<uint8_t> params(request.begin() + 4, request.end());
    std::vector<uint8_t> reply(20, 0);
    std::copy_n(request.begin(), 4, reply.begin());
    std::optional<uint8_t> error;
    bool mute = false;
    {
        std::lock_guard guard(lock_);
        requests_.push_back({index, function, params});
        auto feature = featureAt(index);
        if (!feature) {
            error = 0x06;  // INVALID_FEATURE_INDEX
        } else if (auto it = faults_.find({*feature, function}); it != faults_.end()) {
            if (it->second.errorCode == 0) mute = true;
            else error = it->second.errorCode;
            if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
        }
        if (!mute && !error) {
            switch (*feature) {
                case 0x0000:
                    if (function == 0) {
                        uint16_t id = static_cast<uint16_t>((params[0] << 8) | params[1]);
                        uint8_t found = 0;
                        if (id == keepAliveFeature && options_.keepAlive) found = keepAliveIndex;
                        if (id == reprogFeature && options_.reprog) found = reprogIndex;
                        if (id == brightnessFeature && options_.brightness) found = brightnessIndex;
                        reply[4] = found;
                    } else {
                        error = 0x07;
                    }
                    break;
                case keepAliveFeature:
                    if (function == 1) {
                        ++keepAlives_;
                        uint64_t ms = (uint64_t(params[0]) << 8) | params[1];
                        keepAliveDeadline_ = satAdd(SystemClock::monotonicNow(), ms * 1'000'000);
                        reply[4] = params[0];
                        reply[5] = params[1];
                    } else {
                        error = 0x07;
                    }
                    break;
                case reprogFeature: {
                    uint16_t cid = static_cast<uint16_t>((params[0] << 8) | params[1]);
                    auto it = reporting_.find(cid);
                    if (it == reporting_.end()) {
                        error = 0x02;
                    } else if (function == 2) {
                        auto bytes = it->second;
                        if (auto o = readbackOverride_.find(cid); o != readbackOverride_.end()) bytes = o->second;
                        std::copy(bytes.begin(), bytes.end(), reply.begin() + 4);
                    } else if (function == 3) {
                        uint8_t flags = params[2];
                        auto& state = it->second;
                        if (flags & 0x02) state[2] = static_cast<uint8_t>((state[2] & ~0x01) | (flags & 0x01));
                        state[3] = params[3];
                        state[4] = params[4];
                        std::copy(state.begin(), state.begin() + 5, reply.begin() + 4);
                    } else {
                        error = 0x07;
                    }
                    break;
                }
                case brightnessFeature:
                    if (function == 0) {
                        reply[4] = static_cast<uint8_t>(options_.brightnessMax >> 8);
                        reply[5] = static_cast<uint8_t>(options_.brightnessMax & 0xFF);
                        reply[8] = static_cast<uint8_t>(options_.brightnessMin >> 8);
                        reply[9] = static_cast<uint8_t>(options_.brightnessMin & 0xFF);
                    } else if (function == 1) {
                        reply[4] = static_cast<uint8_t>(brightness_ >> 8);
                        reply[5] = static_cast<uint8_t>(brightness_ & 0xFF);
                    } else if (function == 2) {
                        brightness_ = static_cast<uint16_t>((params[0] << 8) | params[1]);
                        reply[4] = params[0];
                        reply[5] = params[1];
                    } else {
                        error = 0x07;
                    }
                    break;
                default: break;
            }
        }
    }
    if (mute) return;
    if (error) {
        std::vector<uint8_t> err(20, 0);
        err[0] = 0x11; err[1] = 0xFF; err[2] = 0xFF; err[3] = index; err[4] = request[3]; err[5] = *error;
        send(err);
        return;
    }
    send(reply);
}

void KeypadSim::sendAck(uint8_t sequence, uint8_t status, uint8_t detail) {
    std::vector<uint8_t> ack(20, 0);
    ack[0] = 0x13; ack[1] = 0xFF; ack[2] = 0x02; ack[3] = 0x2B;
    ack[4] = static_cast<uint8_t>(0x20 | (sequence & 0x0F));
    ack[5] = status;
    ack[6] = detail;
    {
        std::lock_guard guard(lock_);
        if (dropAcks_ > 0) {
            --dropAcks_;
            return;
        }
        if (delayedAcks_ > 0) {
            --delayedAcks_;
            delayed_.push_back({satAdd(SystemClock::monotonicNow(), ackDelay_), ack});
            return;
        }
    }
    send(ack);
}

void KeypadSim::handleImage(const std::vector<uint8_t>& r) {
    const uint8_t flags = r[4];
    const bool first = flags & 0x80;
    const bool last = flags & 0x40;
    const uint8_t sequence = flags & 0x0F;
    bool complete = false;
    Assembly done;
    {
        std::lock_guard guard(lock_);
        if (first) {
            assembly_ = {};
            int x = (r[9] << 8) | r[10];
            int y = (r[11] << 8) | r[12];
            using G = KeypadGeometry;
            assembly_.key = static_cast<int>(((y - G::originY) / G::pitch) * G::columns + (x - G::originX) / G::pitch);
            if (x < G::originX || y < G::originY || (x - G::originX) % G::pitch || (y - G::originY) % G::pitch ||
                !G::isValidKeyIndex(assembly_.key))
                assembly_.broken = true;
            assembly_.hold = r[6] == 0x01;
            assembly_.length = (size_t(r[17]) << 16) | (size_t(r[18]) << 8) | r[19];
            size_t chunk = std::min(firstReportPayload, assembly_.length);
            assembly_.bytes.assign(r.begin() + 20, r.begin() + 20 + static_cast<std::ptrdiff_t>(chunk));
        } else if (assembly_.key >= 0) {
            size_t chunk = std::min(laterReportPayload, assembly_.length - std::min(assembly_.length, assembly_.bytes.size()));
            assembly_.bytes.insert(assembly_.bytes.end(), r.begin() + 5, r.begin() + 5 + static_cast<std::ptrdiff_t>(chunk));
        } else {
            return;  // a later report without its first
        }
        if (last) {
            complete = true;
            done = std::move(assembly_);
            assembly_ = {};
            ++images_;
        }
    }
    if (!complete) {
        sendAck(sequence, 0x00, 0x00);
        return;
    }
    bool busy = false;
    {
        std::lock_guard guard(lock_);
        if (busyImages_ > 0) {
            --busyImages_;
            busy = true;
        }
    }
    if (busy || done.broken || done.bytes.size() != done.length) {
        sendAck(sequence, 0xFB, 0x00);
        return;
    }
    Key key{std::move(done.bytes)};
    std::optional<std::array<Key, 9>> committed;
    {
        std::lock_guard guard(lock_);
        if (done.hold) {
            staged_[static_cast<size_t>(done.key)] = std::move(key);
        } else {
            for (size_t k = 0; k < 9; ++k)
                if (staged_[k]) shown_[k] = std::move(*staged_[k]);
            staged_ = {};
            shown_[static_cast<size_t>(done.key)] = std::move(key);
            ++commits_;
            committed = shown_;
        }
    }
    if (done.hold) sendAck(sequence, 0x01, 0x01);
    else sendAck(sequence, 0x00, 0x01);
    if (committed && onCommit) onCommit(*committed);
}

bool KeypadSim::writePanelPNG(const std::array<Key, 9>& keys, const std::filesystem::path& path) {
    constexpr int width = 480, height = 452;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::fill(data, data + static_cast<size_t>(stride) * height, 0);
    for (int k = 0; k < 9; ++k) {
        const auto& jpeg = keys[static_cast<size_t>(k)].jpeg;
        if (jpeg.empty()) continue;
        const auto image = decodeJPEG(jpeg);
        if (!image) continue;
        auto frame = keyFrame(k);
        for (int y = 0; y < image->height && y < KeypadGeometry::keySize; ++y) {
            for (int x = 0; x < image->width && x < KeypadGeometry::keySize; ++x) {
                const uint8_t* src = &image->rgb[(static_cast<size_t>(y) * image->width + x) * 3];
                uint8_t* dst = data + static_cast<size_t>(frame.y + y) * stride + static_cast<size_t>(frame.x + x) * 4;
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                dst[3] = 0xFF;
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    auto temp = path;
    temp += ".tmp";
    bool ok = cairo_surface_write_to_png(surface, temp.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) return false;
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace vazadar
