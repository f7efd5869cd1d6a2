#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "VazadarDevice/Sim/KeypadSim.hpp"

namespace vazadar {

// Draws the simulator's panel on a thread of its own, so the serving thread acknowledges
// the next image without waiting for a picture. Frames posted while one is being drawn
// collapse into the newest.
class KeypadSimPanel {
public:
    using Keys = std::array<KeypadSim::Key, 9>;
    // Draws one frame; false when it could not.
    using Draw = std::function<bool(const Keys&)>;

    explicit KeypadSimPanel(Draw draw);
    // Draws the frame still waiting, then stops.
    ~KeypadSimPanel();
    KeypadSimPanel(const KeypadSimPanel&) = delete;
    KeypadSimPanel& operator=(const KeypadSimPanel&) = delete;

    void post(const Keys& keys);
    // Frames drawn so far (each draw call, whatever it returned).
    uint64_t drawn();
    // Waits until `count` frames have been drawn and none is waiting.
    bool waitUntilIdle(uint64_t count, double seconds);

private:
    void run();

    Draw draw_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Keys> next_;
    bool drawing_ = false;
    bool stopping_ = false;
    uint64_t drawn_ = 0;
    std::thread thread_;
};

}  // namespace vazadar
