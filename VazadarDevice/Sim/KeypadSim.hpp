#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarPlatform/Tasks/WakeEvent.hpp"
#include "VazadarContracts/Pad/PageButton.hpp"

namespace vazadar {

// A simulated keypad: the device side of the protocol over one SOCK_SEQPACKET connection
// (one message per report). Answers HID++ 2.0 (root, KEEP_ALIVE 0x0008, reprogrammable
// controls 0x1B04, brightness 0x8040), reassembles image reports, acknowledges
// every report, keeps what each key shows, and plays scripted input and faults.
class KeypadSim {
public:
    struct Options {
        bool keepAlive = true;
        bool reprog = true;
        bool brightness = true;
        uint16_t brightnessMin = 0;
        uint16_t brightnessMax = 100;
        uint16_t brightnessValue = 60;
        // Reporting flags byte of the two page buttons before anyone diverts them.
        uint8_t pageButtonFlags = 0x00;
    };
    static constexpr uint8_t keepAliveIndex = 0x03;
    static constexpr uint8_t reprogIndex = 0x05;
    static constexpr uint8_t brightnessIndex = 0x08;

    // What a key shows, as it arrived; decoding waits for whoever looks at it.
    struct Key {
        std::vector<uint8_t> jpeg;
    };
    struct Request {
        uint8_t feature = 0;
        uint8_t function = 0;
        std::vector<uint8_t> params;
    };

    explicit KeypadSim(Options options);
    KeypadSim() : KeypadSim(Options{}) {}
    ~KeypadSim();
    KeypadSim(const KeypadSim&) = delete;
    KeypadSim& operator=(const KeypadSim&) = delete;

    // Serves a new connection; an earlier one is closed.
    void attach(UniqueFD fd);
    // Closes the connection; the peer sees a hang-up.
    void disconnect();
    bool connected();

    // Scripted input.
    void pressKeys(const std::set<int>& held);
    void pressPages(const std::set<PageButton>& held);
    void sendDisplayStatus(uint8_t status);
    void expireKeepAlive();
    void sendRaw(const std::vector<uint8_t>& report);

    // Faults. `times` < 0: until cleared.
    void failFunction(uint16_t featureID, uint8_t function, uint8_t errorCode, int times = -1);
    void muteFunction(uint16_t featureID, uint8_t function, int times = -1);
    void clearFaults();
    void answerBusy(int images);
    void dropAcks(int reports);
    void delayAcks(uint64_t nanoseconds, int reports);
    void failWrites();
    // Reads of a control's reporting answer these bytes instead of the real ones.
    void overrideReadback(uint16_t control, std::optional<std::array<uint8_t, 16>> bytes);
    void setBrightnessSilently(uint16_t value);

    // State.
    std::array<Key, 9> shown();
    std::optional<DecodedImage> shownImage(int key);
    uint64_t commits();
    uint64_t imagesReceived();
    uint64_t reportsReceived();
    uint64_t keepAlives();
    uint16_t brightness();
    bool diverted(uint16_t control);
    std::array<uint8_t, 16> controlReporting(uint16_t control);
    std::vector<Request> requests();
    void clearRequests();

    // Waits on the simulator's own changes (any report handled, any connection change).
    bool waitUntil(const std::function<bool()>& predicate, double seconds);

    // Called on the serving thread after each committed frame, once it is acknowledged: keep it short.
    std::function<void(const std::array<Key, 9>&)> onCommit;

    // The 480 x 452 panel with each key's image at its place, as PNG (atomic write).
    static bool writePanelPNG(const std::array<Key, 9>& keys, const std::filesystem::path& path);

private:
    struct Fault {
        uint8_t errorCode = 0;  // 0: no reply
        int times = -1;
    };
    struct Assembly {
        int key = -1;
        bool hold = false;
        size_t length = 0;
        std::vector<uint8_t> bytes;
        bool broken = false;
    };
    struct Delayed {
        uint64_t due = 0;
        std::vector<uint8_t> report;
    };

    void serve(int fd, uint64_t session);
    void handle(const std::vector<uint8_t>& report);
    void handleHIDPP(const std::vector<uint8_t>& report);
    void handleImage(const std::vector<uint8_t>& report);
    void sendAck(uint8_t sequence, uint8_t status, uint8_t detail);
    void send(const std::vector<uint8_t>& report);
    std::optional<uint16_t> featureAt(uint8_t index) const;
    void notifyChange();

    Options options_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::mutex sendLock_;
    UniqueFD fd_;
    WakeEvent wake_;
    uint64_t session_ = 0;
    std::thread thread_;

    std::map<std::pair<uint16_t, uint8_t>, Fault> faults_;
    int busyImages_ = 0;
    int dropAcks_ = 0;
    int delayedAcks_ = 0;
    uint64_t ackDelay_ = 0;
    std::vector<Delayed> delayed_;
    std::map<uint16_t, std::array<uint8_t, 16>> reporting_;
    std::map<uint16_t, std::array<uint8_t, 16>> readbackOverride_;
    uint16_t brightness_ = 0;
    std::optional<uint64_t> keepAliveDeadline_;
    uint64_t keepAlives_ = 0;
    Assembly assembly_;
    std::array<std::optional<Key>, 9> staged_;
    std::array<Key, 9> shown_;
    uint64_t commits_ = 0;
    uint64_t images_ = 0;
    uint64_t reports_ = 0;
    std::vector<Request> requests_;
    uint64_t changes_ = 0;
};

}  // namespace vazadar
