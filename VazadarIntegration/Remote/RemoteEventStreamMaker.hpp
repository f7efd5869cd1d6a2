#pragma once
// The application's maker of remote event streams: ssh at a fixed path, the stream command
// line, and the reader program built for the host's Codex homes (none given: its defaults).
#include <filesystem>

#include "VazadarContracts/Services/RemoteEventStreamMaking.hpp"
#include "VazadarIntegration/Remote/RemoteEventStream.hpp"
#include "VazadarIntegration/Remote/RemoteHosts.hpp"

namespace vazadar {

class RemoteEventStreamMaker final : public RemoteEventStreamMaking {
public:
    explicit RemoteEventStreamMaker(std::filesystem::path ssh = RemoteHosts::defaultSSH) : ssh_(std::move(ssh)) {}

    std::expected<std::unique_ptr<RemoteEventStreaming>, std::string> make(
        const std::string& host, const std::vector<std::string>& codexHomes) override {
        auto homes = codexHomes.empty() ? std::nullopt : std::optional(codexHomes);
        auto made = RemoteHosts::makeEventStream(host, homes, ssh_);
        if (!made) return std::unexpected(made.error().description());
        return std::unique_ptr<RemoteEventStreaming>(std::move(*made));
    }

private:
    std::filesystem::path ssh_;
};

}  // namespace vazadar
