#include "Vazadar/VazadarApp/Shell/InstanceChannel.hpp"

#include "Vazadar/VazadarApp/Shell/URLCommand.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Net/UnixSocketLines.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace {
constexpr size_t maximumMessageBytes = 64 * 1024;
constexpr double receiveTimeout = 1.0;
}  // namespace

std::expected<std::unique_ptr<InstanceChannel>, std::string> InstanceChannel::listen(
    const std::filesystem::path& directory, MainQueue& main, Handlers handlers) {
    std::unique_ptr<InstanceChannel> channel(new InstanceChannel());
    channel->queue_ = std::make_unique<SerialQueue>("com.vazadar.app.instance-channel");
    channel->main_ = &main;
    channel->handlers_ = std::make_shared<Handlers>(std::move(handlers));
    auto* raw = channel.get();
    auto listener = UnixSocketListener::listen(
        (directory / socketName).string(), *channel->queue_, [raw](UniqueFD fd) { raw->receive(fd.get()); },
        [] { AppLog::info("instance channel: refused a peer of another user"); });
    if (!listener) return std::unexpected(listener.error().message);
    channel->listener_ = std::move(*listener);
    return channel;
}

InstanceChannel::~InstanceChannel() {
    if (listener_) queue_->sync([this] { listener_->stop(); });
    queue_->stop();
}

void InstanceChannel::receive(int fd) {
    VAZADAR_DCHECK_ON(queue_);
    auto lines = UnixSocketLines::receive(fd, maximumMessageBytes, receiveTimeout);
    if (!lines) {
        AppLog::info("instance channel: " + lines.error());
        return;
    }
    std::vector<std::string> urls;
    bool reopen = false;
    for (const auto& line : *lines) {
        if (line == showRequest) reopen = true;
        else if (URLCommand::isOwnScheme(line)) urls.push_back(line);
    }
    main_->post([handlers = handlers_, urls = std::move(urls), reopen] {
        if (!urls.empty() && handlers->openURLs) handlers->openURLs(urls);
        if (reopen && handlers->reopen) handlers->reopen();
    });
}

std::expected<void, std::string> InstanceChannel::forward(const std::filesystem::path& directory,
                                                          const std::vector<std::string>& urls,
                                                          double timeoutSeconds) {
    std::vector<std::string> lines;
    for (const auto& url : urls)
        if (URLCommand::isOwnScheme(url)) lines.push_back(url);
    if (urls.empty()) lines.push_back(showRequest);
    if (lines.empty()) return {};
    return UnixSocketLines::send((directory / socketName).string(), lines, timeoutSeconds);
}

}  // namespace vazadar
