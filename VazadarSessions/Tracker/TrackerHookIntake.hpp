#pragma once
// The tracker's hook intake: counts and bounds the bodies the hook server hands over, decodes
// them on its parse queue and delivers each decoded event to the state queue, dropping those
// of another run. The counters live behind the backlog lock; the intake works only while its
// owner lives and calls out with no lock held.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookPayload/HookPayloadDecoding.hpp"
#include "VazadarSessions/HookPayload/ParsedHookBody.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

namespace vazadar {

class SerialQueue;

class TrackerHookIntake {
public:
    static constexpr int64_t backlogLimit = 2000;
    // Bodies waiting to be parsed and applied may hold at most this many bytes together.
    static constexpr int64_t backlogByteLimit = 64 * 1024 * 1024;

    using Decoded = std::expected<HookEvent, HookDecodeError>;

    struct Options {
        std::string parseLabel;
        std::shared_ptr<SerialQueue> stateQueue;
        // Nothing is decoded or delivered once the owner is gone.
        std::weak_ptr<const void> owner;
        std::unordered_map<AgentKind, SessionTrackerEnvironment::HookDecoder> decoders;
        std::function<void()> beforeParse;
        // State queue: the current run's generation.
        std::function<int64_t()> generation;
        // State queue: a decoded event of the current run, or why its body was not decoded.
        std::function<void(Decoded result, Date receivedAt)> apply;
    };

    struct Counts {
        int64_t hookRequests = 0;
        int64_t droppedEvents = 0;
        int64_t rejectedRequests = 0;
    };

    explicit TrackerHookIntake(Options options);
    TrackerHookIntake(const TrackerHookIntake&) = delete;
    TrackerHookIntake& operator=(const TrackerHookIntake&) = delete;

    // Any thread: a body the hook server parsed, of the run `generation`.
    void receiveBody(const AgentKind& agent, const std::string& event, const ParsedHookBody& body, Date receivedAt,
                     int64_t generation);
    // Any thread: an event the application decoded; normalised on the parse queue.
    void receiveEvent(HookEvent event);
    // Any thread: a request the hook server refused.
    void countRejected();

    Counts counts() const;
    // Zeroes the counters and the backlog for a new run.
    void resetCounts();
    // Stops the parse queue (joining it unless called on it).
    void stop();

private:
    void decode(const AgentKind& agent, const std::string& event, const ParsedHookBody& body, Date receivedAt,
                int64_t generation);
    void applyDecoded(int64_t generation, Decoded result, Date receivedAt, int64_t bodyBytes);
    // Runs `work` on the state queue while the owner lives.
    void postState(std::function<void()> work);

    // Constant after construction.
    Options options_;
    std::shared_ptr<SerialQueue> parseQueue_;

    // Backlog lock.
    mutable std::mutex backlogLock_;
    int64_t backlog_ = 0;
    int64_t backlogBytes_ = 0;
    Counts counts_;
};

}  // namespace vazadar
