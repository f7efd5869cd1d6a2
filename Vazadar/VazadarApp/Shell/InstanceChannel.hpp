#pragma once
// How a second instance reaches the owner: the owner listens on "open.sock" beside its lock
// (0600, same-user peers only); a second instance writes one line per URL of our scheme, or
// one show request for a plain reopen, and closes without waiting for a reply.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VazadarPlatform/Tasks/MainQueue.hpp"

namespace vazadar {

class SerialQueue;
class UnixSocketListener;

class InstanceChannel {
public:
    static constexpr const char* socketName = "open.sock";
    static constexpr const char* showRequest = "show";
    static constexpr double sendTimeout = 1.0;

    struct Handlers {
        std::function<void(std::vector<std::string> urls)> openURLs;
        std::function<void()> reopen;
    };

    // Listens in `directory`; the handlers run on `main`.
    static std::expected<std::unique_ptr<InstanceChannel>, std::string> listen(const std::filesystem::path& directory,
                                                                               MainQueue& main, Handlers handlers);
    ~InstanceChannel();

    // The second instance's side: the URLs of our scheme among `urls`, or a show request when
    // `urls` is empty. Nothing is sent when URLs were given but none is ours.
    static std::expected<void, std::string> forward(const std::filesystem::path& directory,
                                                    const std::vector<std::string>& urls,
                                                    double timeoutSeconds = sendTimeout);

private:
    InstanceChannel() = default;
    void receive(int fd);

    std::unique_ptr<SerialQueue> queue_;
    std::shared_ptr<UnixSocketListener> listener_;
    MainQueue* main_ = nullptr;
    std::shared_ptr<Handlers> handlers_;
};

}  // namespace vazadar
