#pragma once
// What the hub says about topics: a headline, the session a press leads to and its topic.
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"

namespace vazadar {

struct TopicHubWording {
    std::string headline;
    std::string session;      // empty when no press target
    std::string destination;  // "in <topic>" when the target lies outside the active topic
    bool empty = false;       // the headline says the active topic has no sessions

    TopicHubWording() = default;
    TopicHubWording(std::string headline, std::string session, std::string destination, bool empty)
        : headline(std::move(headline)), session(std::move(session)), destination(std::move(destination)), empty(empty) {}
    // The wording of a hub summary, in the short or the long form.
    TopicHubWording(const HubSummary& summary, bool shortForm);

    bool operator==(const TopicHubWording&) const = default;
};

inline void hashInto(Hasher& h, const TopicHubWording& w) { h.combineAll(w.headline, w.session, w.destination, w.empty); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TopicHubWording);
