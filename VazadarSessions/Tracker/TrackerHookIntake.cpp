#include "VazadarSessions/Tracker/TrackerHookIntake.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

TrackerHookIntake::TrackerHookIntake(Options options)
    : options_(std::move(options)), parseQueue_(std::make_shared<SerialQueue>(options_.parseLabel)) {}

void TrackerHookIntake::receiveBody(const AgentKind& agent, const std::string& event, const ParsedHookBody& body,
                                    Date receivedAt, int64_t generation) {
    {
        std::lock_guard lock(backlogLock_);
        ++counts_.hookRequests;
        const auto bytes = static_cast<int64_t>(body.byteCount());
        if (backlog_ > backlogLimit - 1 || backlogBytes_ + bytes > backlogByteLimit) {
            ++counts_.droppedEvents;
            return;
        }
        ++backlog_;
        backlogBytes_ += bytes;
    }
    parseQueue_->async([this, owner = options_.owner, agent, event, body, receivedAt, generation] {
        auto alive = owner.lock();
        if (!alive) return;
        decode(agent, event, body, receivedAt, generation);
    });
}

void TrackerHookIntake::decode(const AgentKind& agent, const std::string& event, const ParsedHookBody& body, Date receivedAt,
                               int64_t generation) {
    VAZADAR_DCHECK_ON(parseQueue_);
    if (options_.beforeParse) options_.beforeParse();
    Decoded result = std::unexpected(HookDecodeError::notJSONObject);
    // The server parsed the body; it is decoded from the parser's tree.
    auto decoder = options_.decoders.find(agent);
    if (decoder != options_.decoders.end() && decoder->second) {
        result = decoder->second(body.value(), event, receivedAt);
    } else {
        std::optional<std::string_view> pathEvent;
        if (!event.empty()) pathEvent = event;
        result = hookEvent(body, pathEvent, "local", agent, receivedAt);
    }
    const auto bodyBytes = static_cast<int64_t>(body.byteCount());
    postState([this, generation, result = std::move(result), receivedAt, bodyBytes]() mutable {
        applyDecoded(generation, std::move(result), receivedAt, bodyBytes);
    });
}

void TrackerHookIntake::applyDecoded(int64_t generation, Decoded result, Date receivedAt, int64_t bodyBytes) {
    VAZADAR_DCHECK_ON(options_.stateQueue);
    {
        std::lock_guard lock(backlogLock_);
        --backlog_;
        backlogBytes_ = std::max<int64_t>(0, backlogBytes_ - bodyBytes);
    }
    if (generation != options_.generation()) return;
    options_.apply(std::move(result), receivedAt);
}

void TrackerHookIntake::receiveEvent(HookEvent event) {
    if (event.name.rawValue == "VazadarPing") return;
    parseQueue_->async([this, owner = options_.owner, event = std::move(event)]() mutable {
        auto alive = owner.lock();
        if (!alive) return;
        VAZADAR_DCHECK_ON(parseQueue_);
        JSONValue received = event.payload;
        event.payload = decodeHookEvent(received, event.name.rawValue, event.agent);
        if (event.host == "local" && (event.name.rawValue == "PermissionRequest" || event.name.rawValue == "PreToolUse")) {
            JSONValue::Object object;
            if (const auto* normalized = event.payload.objectValue()) object = *normalized;
            for (const char* key : {"request_text", "request_shortened"}) {
                object.erase(std::string(key));
                if (const JSONValue* value = received.member(key)) object.emplace(std::string(key), *value);
            }
            event.payload = JSONValue(std::move(object));
        }
        postState([this, event = std::move(event)]() mutable {
            Date receivedAt = event.receivedAt;
            options_.apply(Decoded(std::move(event)), receivedAt);
        });
    });
}

void TrackerHookIntake::countRejected() {
    std::lock_guard lock(backlogLock_);
    ++counts_.rejectedRequests;
}

TrackerHookIntake::Counts TrackerHookIntake::counts() const {
    std::lock_guard lock(backlogLock_);
    return counts_;
}

void TrackerHookIntake::resetCounts() {
    std::lock_guard lock(backlogLock_);
    backlog_ = backlogBytes_ = 0;
    counts_ = Counts{};
}

void TrackerHookIntake::stop() { parseQueue_->stop(); }

void TrackerHookIntake::postState(std::function<void()> work) {
    options_.stateQueue->async([owner = options_.owner, work = std::move(work)] {
        if (auto alive = owner.lock()) work();
    });
}

}  // namespace vazadar
