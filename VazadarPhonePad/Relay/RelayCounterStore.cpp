#include "VazadarPhonePad/Relay/RelayCounterStore.hpp"

#include <limits>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPhonePad/Relay/RelayStoreFolder.hpp"
#include "VazadarPhonePad/Wire/PhonePadDirectory.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

constexpr int64_t schemaVersion = 1;

std::expected<void, RelayCoreError> checkRoute(std::string_view routeId) {
    if (routeId.size() != RelayConstants::routeIdBytes) return std::unexpected(RelayCoreError::invalidFieldLength("route"));
    return {};
}

RelayCoreError corrupt(const DecodeError& error) { return RelayCoreError::persistenceFailed("corrupt counter store: " + error.message()); }

// Load: a missing file is the empty document; anything else must be a valid one.
std::expected<RelayCounterStore::Document, RelayCoreError> decodeDocument(const std::optional<std::string>& bytes) {
    if (!bytes) return RelayCounterStore::Document{};
    auto tree = parseJSON(*bytes);
    if (!tree) return std::unexpected(corrupt(tree.error()));
    JSONIn in(*tree);
    auto version = in.decode<int64_t>("version");
    if (!version) return std::unexpected(corrupt(version.error()));
    auto routes = in.decode<std::map<std::string, RelayRouteCounters>>("routes");
    if (!routes) return std::unexpected(corrupt(routes.error()));
    if (*version != schemaVersion) return std::unexpected(RelayCoreError::persistenceFailed("unsupported schema version " + std::to_string(*version)));
    for (const auto& [key, counters] : *routes) {
        auto id = RelayCoding::base64URLDecode(key);
        if (!id || id->size() != RelayConstants::routeIdBytes || counters.nextSendCtr == 0)
            return std::unexpected(RelayCoreError::persistenceFailed("invalid route counter entry"));
    }
    return RelayCounterStore::Document{*version, std::move(*routes)};
}

std::expected<std::string, RelayCoreError> encodeDocument(const RelayCounterStore::Document& document) {
    auto bytes = encodeJSON(JSON{{"routes", toJSON(document.routes)}, {"version", document.version}});
    if (!bytes) return std::unexpected(RelayCoreError::persistenceFailed("encode failed: " + bytes.error().description));
    return std::move(*bytes);
}

RelayRouteCounters countersOf(const RelayCounterStore::Document& document, const std::string& key) {
    auto found = document.routes.find(key);
    return found == document.routes.end() ? RelayRouteCounters{} : found->second;
}

}  // namespace

fs::path RelayCounterStore::defaultDirectory() { return phonePadDirectory(); }

RelayCounterStore::RelayCounterStore(fs::path directory, std::string fileName, Document document)
    : directory_(std::move(directory)),
      fileName_(std::move(fileName)),
      lockFileName_("." + fileName_ + ".lock"),
      fileURL_(directory_ / fileName_),
      lockFileURL_(directory_ / lockFileName_),
      document_(std::move(document)) {}

RelayCounterStore::Result<std::shared_ptr<RelayCounterStore>> RelayCounterStore::open(const fs::path& directory, std::string fileName) {
    auto bytes = RelayStoreFolder::readFile(directory / fileName);
    if (!bytes) return std::unexpected(RelayCoreError::persistenceFailed(bytes.error()));
    auto document = decodeDocument(*bytes);
    if (!document) return std::unexpected(document.error());
    return std::shared_ptr<RelayCounterStore>(new RelayCounterStore(directory, std::move(fileName), std::move(*document)));
}

template <class T, class Operation>
RelayCounterStore::Result<T> RelayCounterStore::locked(Operation&& operation) {
    std::lock_guard guard(lock_);
    auto folder = RelayStoreFolder::prepare(directory_);
    if (!folder) return std::unexpected(RelayCoreError::persistenceFailed(folder.error()));
    auto fileLock = folder->lockExclusively(lockFileName_);
    if (!fileLock) return std::unexpected(RelayCoreError::persistenceFailed(fileLock.error()));
    auto bytes = folder->read(fileName_);
    if (!bytes) return std::unexpected(RelayCoreError::persistenceFailed(bytes.error()));
    auto document = decodeDocument(*bytes);
    if (!document) return std::unexpected(document.error());
    document_ = *document;

    bool write = false;
    Result<T> result = operation(*document, bytes->has_value(), write);
    if (!result || !write) return result;
    auto encoded = encodeDocument(*document);
    if (!encoded) return std::unexpected(encoded.error());
    if (auto replaced = folder->replace(fileName_, *encoded); !replaced)
        return std::unexpected(RelayCoreError::persistenceFailed(replaced.error()));
    document_ = std::move(*document);
    return result;
}

RelayCounterStore::Result<RelayRouteCounters> RelayCounterStore::routeCounters(std::string_view routeId) {
    if (auto checked = checkRoute(routeId); !checked) return std::unexpected(checked.error());
    const std::string key = RelayCoding::base64URLEncode(routeId);
    return locked<RelayRouteCounters>([&](Document& document, bool, bool&) -> Result<RelayRouteCounters> { return countersOf(document, key); });
}

RelayCounterStore::Result<uint64_t> RelayCounterStore::nextSendCounter(std::string_view routeId) {
    auto counters = routeCounters(routeId);
    if (!counters) return std::unexpected(counters.error());
    return counters->nextSendCtr;
}

RelayCounterStore::Result<uint64_t> RelayCounterStore::lastReceivedCounter(std::string_view routeId) {
    auto counters = routeCounters(routeId);
    if (!counters) return std::unexpected(counters.error());
    return counters->lastRecvCtr;
}

RelayCounterStore::Result<uint64_t> RelayCounterStore::reserveSendCounter(std::string_view routeId) {
    if (auto checked = checkRoute(routeId); !checked) return std::unexpected(checked.error());
    const std::string key = RelayCoding::base64URLEncode(routeId);
    return locked<uint64_t>([&](Document& document, bool, bool& write) -> Result<uint64_t> {
        const RelayRouteCounters counters = countersOf(document, key);
        if (counters.nextSendCtr == std::numeric_limits<uint64_t>::max()) return std::unexpected(RelayCoreError::counterOverflow());
        document.routes[key] = RelayRouteCounters{counters.nextSendCtr + 1, counters.lastRecvCtr};
        write = true;
        return counters.nextSendCtr;
    });
}

RelayCounterStore::Result<RelayReplayAcceptance> RelayCounterStore::checkReceiveCounter(uint64_t counter, std::string_view routeId) {
    if (auto checked = checkRoute(routeId); !checked) return std::unexpected(checked.error());
    const std::string key = RelayCoding::base64URLEncode(routeId);
    return locked<RelayReplayAcceptance>([&](Document& document, bool, bool&) {
        return RelayReplayWindow{countersOf(document, key).lastRecvCtr}.check(counter);
    });
}

RelayCounterStore::Result<RelayReplayAcceptance> RelayCounterStore::acceptReceiveCounter(uint64_t counter, std::string_view routeId) {
    if (auto checked = checkRoute(routeId); !checked) return std::unexpected(checked.error());
    const std::string key = RelayCoding::base64URLEncode(routeId);
    return locked<RelayReplayAcceptance>([&](Document& document, bool, bool& write) {
        const RelayRouteCounters counters = countersOf(document, key);
        auto acceptance = RelayReplayWindow{counters.lastRecvCtr}.check(counter);
        if (acceptance) {
            document.routes[key] = RelayRouteCounters{counters.nextSendCtr, counter};
            write = true;
        }
        return acceptance;
    });
}

RelayCounterStore::Result<void> RelayCounterStore::setCounters(std::string_view routeId, std::optional<uint64_t> nextSendCtr,
                                                               std::optional<uint64_t> lastRecvCtr) {
    if (auto checked = checkRoute(routeId); !checked) return std::unexpected(checked.error());
    const std::string key = RelayCoding::base64URLEncode(routeId);
    return locked<void>([&](Document& document, bool, bool& write) -> Result<void> {
        RelayRouteCounters counters = countersOf(document, key);
        if (nextSendCtr) {
            if (*nextSendCtr == 0 || *nextSendCtr < counters.nextSendCtr)
                return std::unexpected(RelayCoreError::counterRegression(counters.nextSendCtr, *nextSendCtr));
            counters.nextSendCtr = *nextSendCtr;
        }
        if (lastRecvCtr) {
            if (*lastRecvCtr < counters.lastRecvCtr) return std::unexpected(RelayCoreError::counterRegression(counters.lastRecvCtr, *lastRecvCtr));
            counters.lastRecvCtr = *lastRecvCtr;
        }
        document.routes[key] = counters;
        write = true;
        return {};
    });
}

RelayCounterStore::Result<void> RelayCounterStore::removeRoute(std::string_view routeId) {
    if (auto checked = checkRoute(routeId); !checked) return std::unexpected(checked.error());
    const std::string key = RelayCoding::base64URLEncode(routeId);
    return locked<void>([&](Document& document, bool, bool& write) -> Result<void> {
        write = document.routes.erase(key) > 0;
        return {};
    });
}

RelayCounterStore::Result<void> RelayCounterStore::removeAll() {
    return locked<void>([](Document& document, bool fileExists, bool& write) -> Result<void> {
        document = Document{};
        write = fileExists;
        return {};
    });
}

RelayCounterStore::Result<std::vector<std::string>> RelayCounterStore::routeIds() {
    return locked<std::vector<std::string>>([](Document& document, bool, bool&) -> Result<std::vector<std::string>> {
        std::vector<std::string> ids;
        for (const auto& [key, counters] : document.routes)
            if (auto id = RelayCoding::base64URLDecode(key)) ids.push_back(std::move(*id));
        return ids;
    });
}

}  // namespace vazadar
