#pragma once
// The simulator's control socket (0600, same-user peers only): one request per connection,
// answered with one line.
//   press <key 0-8> [seconds]     holds the key, then lets go; answers "ok" after the release
//   page <left|right> [seconds]   the same for a page button
//   status                        "connected=<0|1> commits=<n> brightness=<n> left=<diverted|native> right=<...>"
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "VazadarDevice/Sim/KeypadSim.hpp"

namespace vazadar {

class SerialQueue;
class UnixSocketListener;

class KeypadSimControl {
public:
    // A press without a hold lasts this long.
    static constexpr double tapSeconds = 0.05;
    static constexpr double longestHold = 30;

    KeypadSimControl(std::shared_ptr<KeypadSim> sim, std::filesystem::path socketPath);
    ~KeypadSimControl();
    KeypadSimControl(const KeypadSimControl&) = delete;
    KeypadSimControl& operator=(const KeypadSimControl&) = delete;

    std::expected<void, std::string> start();
    void stop();

    // The client side: sends one request and returns the answer line (without "\n").
    static std::expected<std::string, std::string> request(const std::filesystem::path& socketPath,
                                                           const std::string& line);
    // The status line of `sim`.
    static std::string status(KeypadSim& sim);

private:
    void serve(std::shared_ptr<UniqueFD> fd);

    std::shared_ptr<KeypadSim> sim_;
    std::filesystem::path path_;
    std::unique_ptr<SerialQueue> queue_;
    std::shared_ptr<UnixSocketListener> listener_;
};

}  // namespace vazadar
