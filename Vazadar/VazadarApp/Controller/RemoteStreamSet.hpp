#pragma once
#include <cstdint>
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
        // `stream` names the stream that reported; see `isCurrent`.
        std::function<void(const std::string& host, uint64_t stream, RemoteStreamState)> onState;
    };
    struct Changes {
        std::vector<std::string> removed;
        std::vector<std::string> started;
        std::map<std::string, std::string> failures;  // host: the sentence to show
    };

    explicit RemoteStreamSet(std::shared_ptr<RemoteEventStreamMaking> maker);
    ~RemoteStreamSet();
    RemoteStreamSet(const RemoteStreamSet&) = delete;
    RemoteStreamSet& operator=(const RemoteStreamSet&) = delete;

    // Keeps the streams of unchanged hosts, stops the others and starts the missing ones.
    Changes apply(const std::vector<std::string>& hosts, const Homes& homes, const Callbacks& callbacks);
    // Stops every stream.
    void stopAll();
    // Stops the host's stream and forgets it; false when it had none.
    bool remove(const std::string& host);
    // Whether `stream` is still the host's running stream (a replaced one's late reports are not).
    bool isCurrent(const std::string& host, uint64_t stream) const;

    bool has(const std::string& host) const { return streams_.contains(host); }
    size_t size() const { return streams_.size(); }

private:
    std::shared_ptr<RemoteEventStreamMaking> maker_;
    struct Entry {
        std::unique_ptr<RemoteEventStreaming> stream;
        uint64_t id = 0;
    };
    static void halt(RemoteEventStreaming& stream);

    std::map<std::string, Entry> streams_;
    uint64_t lastID_ = 0;
    Homes homes_;
};

}  // namespace vazadar
