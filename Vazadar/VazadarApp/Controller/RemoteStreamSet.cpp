#include "Vazadar/VazadarApp/Controller/RemoteStreamSet.hpp"

#include <set>

#include "VazadarContracts/Services/Inert/InertRemoteEventStream.hpp"

namespace vazadar {

namespace {

class InertStreamMaker final : public RemoteEventStreamMaking {
public:
    std::expected<std::unique_ptr<RemoteEventStreaming>, std::string> make(const std::string&,
                                                                           const std::vector<std::string>&) override {
        return std::make_unique<InertRemoteEventStream>();
    }
};

}  // namespace

RemoteStreamSet::RemoteStreamSet(std::shared_ptr<RemoteEventStreamMaking> maker)
    : maker_(maker ? std::move(maker) : std::make_shared<InertStreamMaker>()) {}

RemoteStreamSet::~RemoteStreamSet() { stopAll(); }

RemoteStreamSet::Changes RemoteStreamSet::apply(const std::vector<std::string>& hosts, const Homes& homes,
                                                const Callbacks& callbacks) {
    Changes changes;
    const std::set<std::string> wanted(hosts.begin(), hosts.end());
    const auto homesOf = [](const Homes& map, const std::string& host) -> const std::vector<std::string>* {
        auto it = map.find(host);
        return it == map.end() ? nullptr : &it->second;
    };
    for (auto it = streams_.begin(); it != streams_.end();) {
        const auto* before = homesOf(homes_, it->first);
        const auto* now = homesOf(homes, it->first);
        const bool sameHomes = (!before && !now) || (before && now && *before == *now);
        if (wanted.contains(it->first) && sameHomes) {
            ++it;
            continue;
        }
        it->second->setOnEvent(nullptr);
        it->second->setOnStateChange(nullptr);
        it->second->stop();
        changes.removed.push_back(it->first);
        it = streams_.erase(it);
    }
    for (const auto& host : wanted) {
        if (streams_.contains(host)) continue;
        const auto* codexHomes = homesOf(homes, host);
        auto made = maker_->make(host, codexHomes ? *codexHomes : std::vector<std::string>{});
        if (!made) {
            changes.failures[host] = made.error();
            continue;
        }
        auto stream = std::move(*made);
        stream->setOnEvent(callbacks.onEvent);
        stream->setOnStateChange([onState = callbacks.onState, host](RemoteStreamState state) {
            if (onState) onState(host, std::move(state));
        });
        auto* raw = stream.get();
        streams_[host] = std::move(stream);
        changes.started.push_back(host);
        raw->start();
    }
    homes_ = homes;
    return changes;
}

void RemoteStreamSet::stopAll() {
    for (auto& [_, stream] : streams_) {
        stream->setOnEvent(nullptr);
        stream->setOnStateChange(nullptr);
        stream->stop();
    }
    streams_.clear();
}

}  // namespace vazadar
