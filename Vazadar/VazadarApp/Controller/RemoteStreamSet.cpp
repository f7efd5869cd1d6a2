#include "Vazadar/VazadarApp/Controller/RemoteStreamSet.hpp"

#include <set>

namespace vazadar {

RemoteStreamSet::RemoteStreamSet(std::shared_ptr<RemoteEventStreamMaking> maker) : maker_(std::move(maker)) {}

RemoteStreamSet::~RemoteStreamSet() { stopAll(); }

void RemoteStreamSet::halt(RemoteEventStreaming& stream) {
    // The callbacks go first, so the stop's own report reaches nobody.
    stream.setOnEvent(nullptr);
    stream.setOnStateChange(nullptr);
    stream.stop();
}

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
        halt(*it->second.stream);
        changes.removed.push_back(it->first);
        it = streams_.erase(it);
    }
    for (const auto& host : wanted) {
        if (streams_.contains(host)) continue;
        const auto* codexHomes = homesOf(homes, host);
        auto made = maker_ ? maker_->make(host, codexHomes ? *codexHomes : std::vector<std::string>{})
                           : std::unexpected(std::string("Remote hosts are not available"));
        if (!made) {
            changes.failures[host] = made.error();
            continue;
        }
        auto stream = std::move(*made);
        const uint64_t id = ++lastID_;
        stream->setOnEvent(callbacks.onEvent);
        stream->setOnStateChange([onState = callbacks.onState, host, id](RemoteStreamState state) {
            if (onState) onState(host, id, std::move(state));
        });
        auto* raw = stream.get();
        streams_[host] = Entry{std::move(stream), id};
        changes.started.push_back(host);
        raw->start();
    }
    homes_ = homes;
    return changes;
}

bool RemoteStreamSet::remove(const std::string& host) {
    auto it = streams_.find(host);
    if (it == streams_.end()) return false;
    halt(*it->second.stream);
    streams_.erase(it);
    return true;
}

bool RemoteStreamSet::isCurrent(const std::string& host, uint64_t stream) const {
    auto it = streams_.find(host);
    return it != streams_.end() && it->second.id == stream;
}

void RemoteStreamSet::stopAll() {
    for (auto& [_, entry] : streams_) halt(*entry.stream);
    streams_.clear();
}

}  // namespace vazadar
