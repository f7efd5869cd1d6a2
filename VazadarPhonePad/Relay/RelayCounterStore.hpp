#pragma once
// The per-route send and receive counters of the relay, in one JSON file shared by every
// thread and process that uses it. Every operation takes the instance's lock, then an
// exclusive flock on the companion lock file, reads the file again, applies its change and
// writes the file back atomically before both locks are released; a reserved send counter is
// on disk before it is handed out. A corrupt or unknown file is never repaired or
// overwritten: every operation fails on it until it is dealt with.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPhonePad/Relay/RelayReplayWindow.hpp"
#include "VazadarPhonePad/Relay/RelayRouteCounters.hpp"

namespace vazadar {

class RelayStoreFolder;

class RelayCounterStore {
public:
    template <class T>
    using Result = std::expected<T, RelayCoreError>;

    // The file: {"routes": {<route key>: counters}, "version": 1}, sorted keys, compact. A
    // route key is the unpadded base64url text of its 16-byte id.
    struct Document {
        int64_t version = 1;
        std::map<std::string, RelayRouteCounters> routes;
        bool operator==(const Document&) const = default;
    };

    static constexpr std::string_view defaultFileName = "relay.json";
    // The phone pad folder: <application support>/PhonePad.
    static std::filesystem::path defaultDirectory();

    // Reads the file once, without locks and without creating anything; a file that cannot be
    // read or is refused fails the opening with that error.
    static Result<std::shared_ptr<RelayCounterStore>> open(const std::filesystem::path& directory,
                                                           std::string fileName = std::string(defaultFileName));

    RelayCounterStore(const RelayCounterStore&) = delete;
    RelayCounterStore& operator=(const RelayCounterStore&) = delete;

    const std::filesystem::path& fileURL() const { return fileURL_; }
    // "." + file name + ".lock" in the same folder; never removed.
    const std::filesystem::path& lockFileURL() const { return lockFileURL_; }

    // Every operation refuses a route id that is not 16 bytes with invalidFieldLength("route")
    // before it takes a lock or touches a file. Reads create the folder and the lock file but
    // never the store file.

    // The stored counters, or 1 and 0.
    Result<RelayRouteCounters> routeCounters(std::string_view routeId);
    // The counter the next reservation hands out, not reserved.
    Result<uint64_t> nextSendCounter(std::string_view routeId);
    Result<uint64_t> lastReceivedCounter(std::string_view routeId);
    // The counter for the next sealed message, stored as used before it is returned: a new
    // route gives 1 and stores 2. counterOverflow at the largest value, nothing written.
    Result<uint64_t> reserveSendCounter(std::string_view routeId);
    // The replay rule against the stored last counter; nothing is written.
    Result<RelayReplayAcceptance> checkReceiveCounter(uint64_t counter, std::string_view routeId);
    // The same, and on success the counter is stored as the route's last received one.
    Result<RelayReplayAcceptance> acceptReceiveCounter(uint64_t counter, std::string_view routeId);
    // Moves stored counters forward only: counterRegression(stored, attempted) for a next send
    // counter of 0 or below the stored one, or a last received counter below the stored one.
    // The entry is written even when nothing changed.
    Result<void> setCounters(std::string_view routeId, std::optional<uint64_t> nextSendCtr, std::optional<uint64_t> lastRecvCtr);
    // Deletes the route's entry; writes nothing when there is none.
    Result<void> removeRoute(std::string_view routeId);
    // Empties the table when the file exists.
    Result<void> removeAll();
    // The ids of every stored route, in no particular order; keys that do not decode are
    // skipped.
    Result<std::vector<std::string>> routeIds();

private:
    RelayCounterStore(std::filesystem::path directory, std::string fileName, Document document);

    // The locked read-modify-write. `operation` gets the document read from the file and whether
    // the file exists, and returns its result and whether the document must be written.
    template <class T, class Operation>
    Result<T> locked(Operation&& operation);

    std::filesystem::path directory_;
    std::string fileName_;
    std::string lockFileName_;
    std::filesystem::path fileURL_;
    std::filesystem::path lockFileURL_;
    std::mutex lock_;
    // The last document read or written.
    Document document_;
};

}  // namespace vazadar
