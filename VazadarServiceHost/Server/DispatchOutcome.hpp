#pragma once
// What the dispatcher answers for one request: a reply to send now, a call to park under a
// key until it is woken or its deadline passes, or a reply that also wakes parked calls.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vazadar {

struct DispatchOutcome {
    // Sent when not empty.
    struct Reply {
        std::string text;
        bool operator==(const Reply&) const = default;
    };
    // Nothing now; the reply comes from the dispatcher's wake when the parked call fires.
    struct Park {
        std::string key;
        int64_t deadlineMs = 0;
        bool operator==(const Park&) const = default;
    };
    // The text (when not empty) first, then each key woken in order.
    struct ReplyWaking {
        std::string text;
        std::vector<std::string> wake;
        bool operator==(const ReplyWaking&) const = default;
    };

    std::variant<Reply, Park, ReplyWaking> value;

    static DispatchOutcome reply(std::string text) { return {Reply{std::move(text)}}; }
    static DispatchOutcome park(std::string key, int64_t deadlineMs) { return {Park{std::move(key), deadlineMs}}; }
    static DispatchOutcome replyWaking(std::string text, std::vector<std::string> wake) {
        return {ReplyWaking{std::move(text), std::move(wake)}};
    }

    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&value);
    }
    bool operator==(const DispatchOutcome&) const = default;
};

}  // namespace vazadar
