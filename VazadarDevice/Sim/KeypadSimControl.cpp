#include "VazadarDevice/Sim/KeypadSimControl.hpp"

#include <charconv>
#include <sstream>

#include "VazadarPlatform/Net/UnixSocketLines.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace {

constexpr size_t maximumRequestBytes = 1024;
constexpr double ioTimeout = 2.0;
constexpr uint16_t leftControl = 0x01A1;
constexpr uint16_t rightControl = 0x01A2;

std::optional<double> holdSeconds(std::istringstream& words) {
    std::string text;
    if (!(words >> text)) return KeypadSimControl::tapSeconds;
    double seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !(seconds >= 0) ||
        seconds > KeypadSimControl::longestHold)
        return std::nullopt;
    return seconds;
}

}  // namespace

KeypadSimControl::KeypadSimControl(std::shared_ptr<KeypadSim> sim, std::filesystem::path socketPath)
    : sim_(std::move(sim)), path_(std::move(socketPath)), queue_(std::make_unique<SerialQueue>("vazadar.sim.control")) {}

KeypadSimControl::~KeypadSimControl() { stop(); }

std::expected<void, std::string> KeypadSimControl::start() {
    auto listener = UnixSocketListener::listen(
        path_.string(), *queue_, [this](UniqueFD fd) { serve(std::make_shared<UniqueFD>(std::move(fd))); }, [] {});
    if (!listener) return std::unexpected(listener.error().message);
    listener_ = std::move(*listener);
    return {};
}

void KeypadSimControl::stop() {
    if (!queue_->isStopped()) {
        if (listener_) queue_->sync([this] { listener_->stop(); });
        queue_->stop();
    }
}

std::string KeypadSimControl::status(KeypadSim& sim) {
    return "connected=" + std::string(sim.connected() ? "1" : "0") + " commits=" + std::to_string(sim.commits()) +
           " brightness=" + std::to_string(sim.brightness()) +
           " left=" + (sim.diverted(leftControl) ? "diverted" : "native") +
           " right=" + (sim.diverted(rightControl) ? "diverted" : "native");
}

void KeypadSimControl::serve(std::shared_ptr<UniqueFD> fd) {
    VAZADAR_DCHECK_ON(queue_);
    auto lines = UnixSocketLines::receive(fd->get(), maximumRequestBytes, ioTimeout);
    if (!lines || lines->empty()) return;
    std::istringstream words(lines->front());
    std::string verb;
    words >> verb;
    auto answer = [fd](const std::string& text) { UnixSocketLines::reply(fd->get(), text + "\n", ioTimeout); };
    if (verb == "status") return answer(status(*sim_));
    if (verb != "press" && verb != "page") return answer("error: unknown request " + verb);
    std::string target;
    words >> target;
    auto seconds = holdSeconds(words);
    if (!seconds) return answer("error: the hold is a number of seconds from 0 to 30");
    if (!sim_->connected()) return answer("error: no application is connected");
    std::function<void()> down, up;
    if (verb == "press") {
        int key = -1;
        auto [end, error] = std::from_chars(target.data(), target.data() + target.size(), key);
        if (error != std::errc() || end != target.data() + target.size() || key < 0 || key > 8)
            return answer("error: the key is a number from 0 to 8");
        down = [sim = sim_, key] { sim->pressKeys({key}); };
        up = [sim = sim_] { sim->pressKeys({}); };
    } else {
        if (target != "left" && target != "right") return answer("error: the page button is left or right");
        auto button = target == "left" ? PageButton::left : PageButton::right;
        down = [sim = sim_, button] { sim->pressPages({button}); };
        up = [sim = sim_] { sim->pressPages({}); };
    }
    down();
    queue_->asyncAfter(*seconds, [up, answer] {
        up();
        answer("ok");
    });
}

std::expected<std::string, std::string> KeypadSimControl::request(const std::filesystem::path& socketPath,
                                                                  const std::string& line) {
    auto answer = UnixSocketLines::exchange(socketPath.string(), {line}, maximumRequestBytes, longestHold + ioTimeout);
    if (!answer) return std::unexpected(answer.error());
    auto text = *answer;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace vazadar
