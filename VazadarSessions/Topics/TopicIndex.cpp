#include "VazadarSessions/Topics/TopicIndex.hpp"

#include <algorithm>
#include <array>

#include <boost/unordered/unordered_flat_set.hpp>
#include <fmt/format.h>

#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarSessions/Layout/TextOrder.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"

namespace vazadar {

namespace {

std::string keyUID(const SessionKey& k) { return k.agent.rawValue + "/" + k.host + "/" + k.id; }

std::optional<size_t> builtInPosition(std::string_view selector) {
    const auto& kinds = AgentKind::builtIns();
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].rawValue == selector) return i;
    return std::nullopt;
}

bool definitionLess(const TopicDefinition& a, const TopicDefinition& b, TopicGrouping grouping) {
    if (grouping == TopicGrouping::agent) {
        const size_t i = builtInPosition(a.selector).value_or(SIZE_MAX);
        const size_t j = builtInPosition(b.selector).value_or(SIZE_MAX);
        if (i != j) return i < j;
    }
    if (grouping == TopicGrouping::host) {
        const bool al = a.selector == localHost;
        const bool bl = b.selector == localHost;
        if (al != bl) return al;
    }
    if (int c = textorder::composedCompare(a.name, b.name); c != 0) return c < 0;
    return textorder::composedLess(a.selector, b.selector);
}

std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name that tells a project topic apart from others of the same name, if any.
std::optional<std::string> distinctName(const SessionSnapshot& s) {
    if (s.agent.isExternal() && s.project) {
        return *s.project + " \xC2\xB7 " + (s.host == localHost ? TopicCopy::localized("topics.local") : s.host);
    }
    if (s.cwd && s.cwd->starts_with('/')) {
        std::string name = TopicIndex::normalizedPath(*s.cwd);
        if (s.host != localHost) name += " \xC2\xB7 " + s.host;
        return name;
    }
    return std::nullopt;
}

}  // namespace

TopicIndex::Identity TopicIndex::Identity::of(const SessionSnapshot& s) {
    Identity i{s.uid(), s.agent, s.host, s.cwd, std::nullopt};
    if (s.agent.isExternal()) i.project = s.project;
    return i;
}

bool TopicIndex::Identity::matches(const SessionSnapshot& s, const std::string& sessionUID) const {
    if (uid != sessionUID || agent != s.agent || host != s.host || cwd != s.cwd) return false;
    return s.agent.isExternal() ? project == s.project : !project;
}

size_t TopicIndex::IdentityHash::operator()(const Identity& i) const noexcept {
    Hasher h;
    h.combineAll(i.uid, i.agent.rawValue, i.host, i.cwd, i.project);
    return static_cast<size_t>(h.finalize());
}

std::string TopicIndex::sha256Hex(std::string_view text) { return vazadar::sha256Hex(text); }

std::string TopicIndex::normalizedPath(std::string_view path) {
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            out += '/';
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out.empty() ? std::string("/") : out;
}

VazadarColor TopicIndex::topicColor(std::string_view id) {
    static constexpr std::array<uint32_t, 6> table{0xE4AA6B, 0x75BCC7, 0xA89CE4, 0xC0BA73, 0xDF8CA5, 0x79BF9E};
    const std::string digest = sha256Hex(id);
    if (digest.size() < 2) return VazadarColor::hex(table[0]);
    const int byte = std::stoi(digest.substr(0, 2), nullptr, 16);
    return VazadarColor::hex(table[static_cast<size_t>(byte % 6)]);
}

VazadarColor TopicIndex::agentColor(const AgentKind& agent, const Descriptors& descriptors) {
    const AdapterPaletteSpec* spec = &AdapterPaletteSpec::claudeCode;
    if (auto it = descriptors.find(agent); it != descriptors.end()) {
        spec = &it->second.palette;
    } else {
        for (const auto& d : AgentDescriptor::builtIns())
            if (d.id == agent) spec = &d.palette;
    }
    const OrbPalette palette = OrbPalette::forSpec(*spec);
    auto it = palette.accent.find(SessionActivity::thinking);
    if (it == palette.accent.end()) return agentFallbackColor;
    return VazadarColor::hex(it->second);
}

TopicDefinition TopicIndex::definition(const SessionSnapshot& s, TopicGrouping grouping, const Descriptors& descriptors,
                                       const AgentColours& agentColours) {
    switch (grouping) {
        case TopicGrouping::none: return TopicDefinition::all();
        case TopicGrouping::agent: {
            std::string name;
            if (auto it = descriptors.find(s.agent); it != descriptors.end()) {
                name = it->second.displayName;
            } else {
                bool found = false;
                for (const auto& d : AgentDescriptor::builtIns()) {
                    if (d.id == s.agent) {
                        name = d.displayName;
                        found = true;
                    }
                }
                if (!found) name = s.agent.isExternal() ? s.agent.rawValue : s.agent.displayName();
            }
            auto colour = agentColours.find(s.agent);
            return TopicDefinition{"agent:" + s.agent.rawValue, grouping, s.agent.rawValue, name,
                                   colour == agentColours.end() ? agentFallbackColor : colour->second, 0};
        }
        case TopicGrouping::project: {
            const std::string hostBytes = fmt::format("{}", s.host.size());
            if (s.agent.isExternal() && s.project) {
                const std::string selector = "name:" + hostBytes + ":" + s.host + *s.project;
                const std::string id = "project:" + sha256Hex(selector);
                return TopicDefinition{id, grouping, selector, *s.project, topicColor(id), 0};
            }
            if (s.cwd && s.cwd->starts_with('/')) {
                const std::string path = normalizedPath(*s.cwd);
                const std::string selector = hostBytes + ":" + s.host + path;
                const std::string id = "project:" + sha256Hex(selector);
                std::string name = lastComponent(path);
                if (name.empty()) name = path;
                return TopicDefinition{id, grouping, selector, name, topicColor(id), 0};
            }
            return TopicDefinition{"project:none", grouping, "", TopicCopy::localized("topics.noProject"),
                                   topicColor("project:none"), 0};
        }
        case TopicGrouping::host: {
            const std::string id = "host:" + s.host;
            return TopicDefinition{id, grouping, s.host,
                                   s.host == localHost ? TopicCopy::localized("topics.local") : s.host, topicColor(id), 0};
        }
    }
    return TopicDefinition::all();
}

struct TopicIndex::LiveSessions {
    std::vector<const SessionSnapshot*> sessions;
    std::vector<std::string> uids;  // of `sessions`, index by index

    explicit LiveSessions(std::span<const SessionSnapshot> input) {
        // Reserved up front: `seen` views the strings in `uids`, which must not move.
        sessions.reserve(input.size());
        uids.reserve(input.size());
        boost::unordered_flat_set<std::string_view> seen;  // one block for every uid
        seen.reserve(input.size());
        for (const auto& s : input) {
            if (s.activity == SessionActivity::empty) continue;
            uids.push_back(s.uid());
            if (!seen.insert(uids.back()).second) {
                uids.pop_back();
                continue;
            }
            sessions.push_back(&s);
        }
    }
};

namespace {

// Counts a member among the topic's waiting, working and remote ones.
void countMember(TopicSnapshot& topic, const SessionSnapshot& s) {
    if (isWaiting(s.activity)) ++topic.waiting;
    if (isWorking(s.activity)) ++topic.working;
    if (s.host != localHost) ++topic.remote;
}

TopicDefinition allDefinition() {
    return TopicDefinition{"all", TopicGrouping::none, "all", TopicCopy::localized("topics.all"), TopicIndex::neutralColor, 0};
}

// The "all" topic: every live session with the slot and pin it already has.
TopicSnapshot allTopic(const std::vector<const SessionSnapshot*>& sessions, const std::vector<std::string>& uids) {
    TopicSnapshot all;
    all.definition = allDefinition();
    for (size_t i = 0; i < sessions.size(); ++i) {
        all.memberUIDs.insert(uids[i]);
        all.placement.slots[uids[i]] = sessions[i]->slot;
        if (sessions[i]->isPinned) all.placement.pinnedUIDs.insert(uids[i]);
        countMember(all, *sessions[i]);
    }
    return all;
}

}  // namespace

void TopicIndex::rebuild(std::span<const SessionSnapshot> input, const TopicPreferences& preferences,
                         const std::set<std::string>& retainedTopicIDs, const OrderingInputs& ordering,
                         const Descriptors& descriptors) {
    const LiveSessions live(input);
    // The same identities in the same order as last time: none vanished and the set is equal.
    const bool sameSequence = sameIdentitySequence(live);
    bool sameIdentities = sameSequence;
    Identities newIdentities;
    if (!sameIdentities) {
        identitySequence.clear();
        identitySequence.reserve(live.sessions.size());
        for (const SessionSnapshot* s : live.sessions) identitySequence.push_back(Identity::of(*s));
        newIdentities.insert(identitySequence.begin(), identitySequence.end());
        dropVanishedPins(newIdentities, live);
        sameIdentities = newIdentities == identities;
    }

    const bool unchanged = sameIdentities && mode == preferences.groupBy && initialized && descriptors == agentDescriptors;
    if (!unchanged)
        regroup(live, sameIdentities ? identities : std::move(newIdentities), preferences, retainedTopicIDs, descriptors);

    const bool keepAllTopic = allTopicUnchanged(live, sameSequence);
    publish(placeTopics(live, ordering, keepAllTopic), keepAllTopic);
}

// Whether the catalog's "all" topic is what this pass would build: the same sessions in the
// same order, each with the same slot, pin and counts.
bool TopicIndex::allTopicUnchanged(const LiveSessions& live, bool sameSequence) {
    std::vector<AllTopicEntry> entries;
    entries.reserve(live.sessions.size());
    for (const SessionSnapshot* s : live.sessions)
        entries.push_back({s->slot, s->isPinned, isWaiting(s->activity), isWorking(s->activity)});
    const bool unchanged = sameSequence && entries == allTopicEntries && !catalog.topics.empty() &&
                           catalog.topics.front().definition == allDefinition();
    allTopicEntries = std::move(entries);
    return unchanged;
}

bool TopicIndex::sameIdentitySequence(const LiveSessions& live) const {
    if (!initialized || identitySequence.size() != live.sessions.size()) return false;
    for (size_t i = 0; i < live.sessions.size(); ++i)
        if (!identitySequence[i].matches(*live.sessions[i], live.uids[i])) return false;
    return true;
}

// Pins of sessions that are gone under both their identity and their uid.
void TopicIndex::dropVanishedPins(const Identities& newIdentities, const LiveSessions& live) {
    std::unordered_set<std::string> newUIDs(live.uids.begin(), live.uids.end());
    for (const Identity& old : identities) {
        if (newIdentities.contains(old) || newUIDs.contains(old.uid)) continue;
        for (auto& [id, order] : orders) {
            for (const auto& entry : order.slotKeys) {
                if (entry && keyUID(*entry) == old.uid) {
                    order.userPins.erase(*entry);
                    break;
                }
            }
        }
    }
}

// Recomputes membership and the topic list after the sessions, the grouping or the agents
// changed; listed topics keep their places and new ones follow in order.
void TopicIndex::regroup(const LiveSessions& live, Identities newIdentities, const TopicPreferences& preferences,
                         const std::set<std::string>& retainedTopicIDs, const Descriptors& descriptors) {
    ++membershipRebuilds;
    initialized = true;
    const bool groupingChanged = mode != preferences.groupBy;
    std::vector<TopicDefinition> previousDefinitions;
    if (groupingChanged) {
        previousDefinitions = std::move(definitions);
        definitions.clear();
    }
    identities = std::move(newIdentities);
    mode = preferences.groupBy;
    agentDescriptors = descriptors;
    membership.clear();

    DefinitionsByID collected = collectDefinitions(live, descriptors);
    const auto& starting = preferences.startingDefinition;
    if (starting && starting->grouping == mode && retainedTopicIDs.contains(starting->id) && !collected.contains(starting->id))
        collected.emplace(starting->id, *starting);
    mergeDefinitions(collected);

    // Orders of topics that neither the previous nor the new grouping lists would stay forever.
    if (groupingChanged) {
        std::set<std::string> keep;
        for (const auto& d : previousDefinitions) keep.insert(d.id);
        for (const auto& d : definitions) keep.insert(d.id);
        std::erase_if(orders, [&](const auto& e) { return !keep.contains(e.first); });
    }
}

// The topic of every live session under the current grouping, noted in `membership`;
// projects that share a name get distinct ones.
TopicIndex::DefinitionsByID TopicIndex::collectDefinitions(const LiveSessions& live, const Descriptors& descriptors) {
    AgentColours colours;
    if (mode == TopicGrouping::agent) {
        for (const SessionSnapshot* s : live.sessions)
            if (!colours.contains(s->agent)) colours.emplace(s->agent, agentColor(s->agent, descriptors));
    }

    DefinitionsByID collected;
    std::map<std::string, const SessionSnapshot*> representative;
    if (mode != TopicGrouping::none) {
        for (size_t i = 0; i < live.sessions.size(); ++i) {
            TopicDefinition d = definition(*live.sessions[i], mode, descriptors, colours);
            membership[live.uids[i]] = d.id;
            representative[d.id] = live.sessions[i];
            collected[d.id] = std::move(d);
        }
    }

    if (mode == TopicGrouping::project) {
        std::map<std::string, std::vector<std::string>> byName;
        for (const auto& [id, d] : collected) byName[d.name].push_back(id);
        for (const auto& [name, ids] : byName) {
            if (ids.size() < 2) continue;
            for (const auto& id : ids)
                if (auto distinct = distinctName(*representative.at(id))) collected.at(id).name = *distinct;
        }
    }
    return collected;
}

// Listed topics take their new definitions in place; the others follow, sorted.
void TopicIndex::mergeDefinitions(const DefinitionsByID& collected) {
    std::set<std::string> listed;
    for (auto& d : definitions) {
        listed.insert(d.id);
        if (auto it = collected.find(d.id); it != collected.end()) d = it->second;
    }
    std::vector<TopicDefinition> fresh;
    for (const auto& [id, d] : collected)
        if (!listed.contains(id)) fresh.push_back(d);
    std::stable_sort(fresh.begin(), fresh.end(),
                     [&](const TopicDefinition& a, const TopicDefinition& b) { return definitionLess(a, b, mode); });
    definitions.insert(definitions.end(), fresh.begin(), fresh.end());
}

// The "all" topic, then each listed topic with its members placed by its own grid order.
// A kept "all" topic is left empty here; `publish` takes it from the catalog.
std::vector<TopicSnapshot> TopicIndex::placeTopics(const LiveSessions& live, const OrderingInputs& ordering,
                                                   bool keepAllTopic) {
    std::vector<TopicSnapshot> topics;
    topics.reserve(definitions.size() + 1);
    topics.push_back(keepAllTopic ? TopicSnapshot{} : allTopic(live.sessions, live.uids));

    std::unordered_map<std::string, std::vector<size_t>> membersByTopic;
    for (size_t i = 0; i < live.sessions.size(); ++i) {
        if (auto it = membership.find(live.uids[i]); it != membership.end()) membersByTopic[it->second].push_back(i);
    }
    for (size_t position = 0; position < definitions.size(); ++position) {
        TopicSnapshot topic;
        topic.definition = definitions[position];
        topic.definition.rank = static_cast<int64_t>(position) + 1;
        std::vector<SessionSnapshot> members;
        std::vector<size_t> memberIndexes;
        if (auto it = membersByTopic.find(topic.definition.id); it != membersByTopic.end()) memberIndexes = it->second;
        members.reserve(memberIndexes.size());
        for (size_t i : memberIndexes) members.push_back(*live.sessions[i]);
        GridSessionOrder& order = orders[topic.definition.id];
        const auto slots = order.order(members, ordering.now, ordering.lastPadInput, ordering.policy, ordering.doneTimes,
                                       ordering.messageTimes, ordering.activityTimes, ordering.continuityKeys);
        for (size_t m = 0; m < members.size(); ++m) {
            const std::string& uid = live.uids[memberIndexes[m]];
            topic.memberUIDs.insert(uid);
            countMember(topic, members[m]);
            if (auto it = slots.find(GridSessionOrder::key(members[m])); it != slots.end())
                topic.placement.slots[uid] = it->second;
        }
        for (const auto& k : order.userPins) topic.placement.pinnedUIDs.insert(keyUID(k));
        topics.push_back(std::move(topic));
    }
    return topics;
}

// Stores the new catalog; each placement and the catalog count a revision when they changed.
void TopicIndex::publish(std::vector<TopicSnapshot> topics, bool keepAllTopic) {
    const size_t first = keepAllTopic ? 1 : 0;
    for (size_t i = first; i < topics.size(); ++i) {
        TopicSnapshot& topic = topics[i];
        const auto previous = std::find_if(catalog.topics.begin(), catalog.topics.end(), [&](const TopicSnapshot& t) {
            return t.definition.id == topic.definition.id;
        });
        if (previous != catalog.topics.end()) {
            const bool changed = topic.placement.slots != previous->placement.slots ||
                                 topic.placement.pinnedUIDs != previous->placement.pinnedUIDs;
            topic.placement.revision = previous->placement.revision + (changed ? 1 : 0);
        } else {
            topic.placement.revision = 1;
        }
    }
    bool changed = mode != catalog.grouping || topics.size() != catalog.topics.size() || membership != catalog.membership;
    for (size_t i = first; !changed && i < topics.size(); ++i) changed = topics[i] != catalog.topics[i];
    if (keepAllTopic) topics.front() = std::move(catalog.topics.front());
    TopicCatalog next;
    next.grouping = mode;
    next.topics = std::move(topics);
    next.membership = membership;
    next.revision = catalog.revision + (changed ? 1 : 0);
    catalog = std::move(next);
}

void TopicIndex::prune(const std::set<std::string>& retaining) {
    std::erase_if(definitions, [&](const TopicDefinition& d) {
        if (retaining.contains(d.id)) return false;
        auto topic = catalog.topic(d.id);
        if (!topic || !topic->memberUIDs.empty()) return false;
        orders.erase(d.id);
        return true;
    });
}

bool TopicIndex::setPinned(const std::string& uid, const std::string& topicID, int64_t slot, bool pinned) {
    auto topic = catalog.topic(topicID);
    if (!topic) return false;
    auto placed = topic->placement.slots.find(uid);
    if (placed == topic->placement.slots.end() || placed->second != slot) return false;
    auto it = orders.find(topicID);
    if (it == orders.end()) return false;
    for (const auto& entry : it->second.slotKeys) {
        if (entry && keyUID(*entry) == uid) {
            const SessionKey key = *entry;
            return it->second.setPinned(key, pinned, slot);
        }
    }
    return false;
}

void TopicIndex::unpin(const SessionKey& key) {
    for (auto& [id, order] : orders) order.userPins.erase(key);
}

GridSessionOrder::KeySet TopicIndex::pinnedKeys() const {
    GridSessionOrder::KeySet keys;
    for (const auto& [id, order] : orders) keys.insert(order.userPins.begin(), order.userPins.end());
    return keys;
}

}  // namespace vazadar
