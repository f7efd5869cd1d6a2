#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VazadarContracts/Services/RemoteEventStreamMaking.hpp"
#include "VazadarContracts/Services/RemoteEventStreaming.hpp"

namespace vazadar {

// One running event stream per configured remote host, remade when the host's Codex homes
// change. Used on the main thread.
class RemoteStreamSet {
public:
    using Homes = std::map<std::string, std::vector<std::string>>;
    struct Callbacks {
        // Called on the stream's own queue.
        std::function<void(HookEvent)> onEvent;
        std::function<void(const std::string& host, RemoteStreamState)> onState;
    };
    struct Changes {
        std::vector<std::string> removed;
        std::vector<std::string> started;
        std::map<std::string, std::string> failures;  // host: the sentence to show
    };

    // Without a maker, hosts get streams that do nothing until the remote host support lands.
    explicit RemoteStreamSet(std::shared_ptr<RemoteEventStreamMaking> maker);
    ~RemoteStreamSet();
    RemoteStreamSet(const RemoteStreamSet&) = delete;
    RemoteStreamSet& operator=(const RemoteStreamSet&) = delete;

    // Keeps the streams of unchanged hosts, stops the others and starts the missing ones.
    Changes apply(const std::vector<std::string>& hosts, const Homes& homes, const Callbacks& callbacks);
    // Stops every stream.
    void stopAll();

    bool has(const std::string& host) const { return streams_.contains(host); }
    size_t size() const { return streams_.size(); }

private:
    std::shared_ptr<RemoteEventStreamMaking> maker_;
    std::map<std::string, std::unique_ptr<RemoteEventStreaming>> streams_;
    Homes homes_;
};

}  // namespace vazadar
