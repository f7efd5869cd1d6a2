#pragma once
// What one of the nine display keys shows.
#include <variant>

#include "VazadarContracts/Pad/FocusPart.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarContracts/Pad/Notice.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Topics/TopicKey.hpp"

namespace vazadar {

struct KeyContent {
    struct Empty {
        bool operator==(const Empty&) const = default;
    };
    struct Session {
        SessionSnapshot session;
        bool operator==(const Session&) const = default;
    };
    struct Hub {
        HubSummary summary;
        bool operator==(const Hub&) const = default;
    };
    struct Topic {
        TopicKey key;
        bool operator==(const Topic&) const = default;
    };
    struct Focus {
        SessionSnapshot session;
        FocusPart part;
        bool operator==(const Focus&) const = default;
    };
    struct NoticeCase {
        vazadar::Notice notice;
        bool operator==(const NoticeCase&) const = default;
    };
    using Value = std::variant<Empty, Session, Hub, Topic, Focus, NoticeCase>;

    Value value;

    static KeyContent empty() { return {Empty{}}; }
    static KeyContent session(SessionSnapshot session) { return {Session{std::move(session)}}; }
    static KeyContent hub(HubSummary summary) { return {Hub{std::move(summary)}}; }
    static KeyContent topic(TopicKey key) { return {Topic{std::move(key)}}; }
    static KeyContent focus(SessionSnapshot session, FocusPart part) { return {Focus{std::move(session), std::move(part)}}; }
    static KeyContent notice(vazadar::Notice notice) { return {NoticeCase{std::move(notice)}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const KeyContent&) const = default;
};

inline void hashInto(Hasher&, const KeyContent::Empty&) {}
inline void hashInto(Hasher& h, const KeyContent::Session& v) { h.combine(v.session); }
inline void hashInto(Hasher& h, const KeyContent::Hub& v) { h.combine(v.summary); }
inline void hashInto(Hasher& h, const KeyContent::Topic& v) { h.combine(v.key); }
inline void hashInto(Hasher& h, const KeyContent::Focus& v) { h.combineAll(v.session, v.part); }
inline void hashInto(Hasher& h, const KeyContent::NoticeCase& v) { h.combine(v.notice); }
// The case's position, then its payloads.
inline void hashInto(Hasher& h, const KeyContent& v) { h.combine(v.value); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::KeyContent);
