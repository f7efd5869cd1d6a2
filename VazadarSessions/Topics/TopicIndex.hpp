#pragma once
// Groups the live sessions into topics (by agent, project or host) with a stable placement of
// each topic's sessions on 8-key pages, and publishes them as a topic catalog.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarSessions/Layout/GridSessionOrder.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Topics/TopicCatalog.hpp"
#include "VazadarContracts/Topics/TopicDefinition.hpp"
#include "VazadarContracts/Topics/TopicGrouping.hpp"
#include "VazadarContracts/Topics/TopicPreferences.hpp"
#include "VazadarContracts/Palette/VazadarColor.hpp"

namespace vazadar {

struct TopicIndex {
    struct Identity {
        std::string uid;
        AgentKind agent;
        std::string host;
        std::optional<std::string> cwd;
        std::optional<std::string> project;  // only for outside adapters

        static Identity of(const SessionSnapshot& s);
        // Whether `of(s)` would equal this, where `uid` is `s.uid()`; builds no strings.
        bool matches(const SessionSnapshot& s, const std::string& uid) const;
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        size_t operator()(const Identity& i) const noexcept;
    };

    // The ordering inputs handed unchanged to every topic's grid order.
    struct OrderingInputs {
        Date now{};
        Date lastPadInput = Date::distantPast();
        ReorderOn policy = ReorderOn::turns;
        GridSessionOrder::KeyMap<Date> doneTimes;
        GridSessionOrder::KeyMap<Date> messageTimes;
        GridSessionOrder::KeyMap<Date> activityTimes;
        GridSessionOrder::KeySet continuityKeys;
    };

    using Descriptors = std::unordered_map<AgentKind, AgentDescriptor>;
    using AgentColours = std::unordered_map<AgentKind, VazadarColor>;

    static constexpr VazadarColor neutralColor{156, 143, 128};
    static constexpr VazadarColor agentFallbackColor{0xD9, 0xA4, 0x41};

    std::unordered_set<Identity, IdentityHash> identities;
    TopicGrouping mode = TopicGrouping::none;
    bool initialized = false;
    std::vector<TopicDefinition> definitions;
    std::map<std::string, std::string> membership;
    Descriptors agentDescriptors;
    std::map<std::string, GridSessionOrder> orders;
    TopicCatalog catalog;
    int64_t membershipRebuilds = 0;

    void rebuild(std::span<const SessionSnapshot> sessions, const TopicPreferences& preferences,
                 const std::set<std::string>& retainedTopicIDs, const OrderingInputs& ordering,
                 const Descriptors& descriptors);
    void prune(const std::set<std::string>& retaining);
    bool setPinned(const std::string& uid, const std::string& topicID, int64_t slot, bool pinned);
    void unpin(const SessionKey& key);
    GridSessionOrder::KeySet pinnedKeys() const;

    static TopicDefinition definition(const SessionSnapshot& session, TopicGrouping grouping,
                                      const Descriptors& descriptors, const AgentColours& agentColours);
    static VazadarColor topicColor(std::string_view id);
    // The accent colour for thinking of the agent's palette, else #D9A441.
    static VazadarColor agentColor(const AgentKind& agent, const Descriptors& descriptors);
    // SHA-256 of the text's UTF-8 bytes as 64 lowercase hex digits.
    static std::string sha256Hex(std::string_view text);
    // "/" + the non-empty pieces of the path joined by "/".
    static std::string normalizedPath(std::string_view path);

private:
    struct LiveSessions;  // the sessions `rebuild` places, first of each uid
    using Identities = std::unordered_set<Identity, IdentityHash>;
    using DefinitionsByID = std::map<std::string, TopicDefinition>;

    // What the "all" topic shows of each session, in session order.
    struct AllTopicEntry {
        int64_t slot;
        bool pinned;
        bool waiting;
        bool working;
        bool operator==(const AllTopicEntry&) const = default;
    };

    // The identities of the last pass in session order; their set is `identities`.
    std::vector<Identity> identitySequence;
    // What the catalog's "all" topic was built from.
    std::vector<AllTopicEntry> allTopicEntries;

    bool sameIdentitySequence(const LiveSessions& live) const;
    bool allTopicUnchanged(const LiveSessions& live, bool sameSequence);

    void dropVanishedPins(const Identities& newIdentities, const LiveSessions& live);
    void regroup(const LiveSessions& live, Identities newIdentities, const TopicPreferences& preferences,
                 const std::set<std::string>& retainedTopicIDs, const Descriptors& descriptors);
    DefinitionsByID collectDefinitions(const LiveSessions& live, const Descriptors& descriptors);
    void mergeDefinitions(const DefinitionsByID& collected);
    std::vector<TopicSnapshot> placeTopics(const LiveSessions& live, const OrderingInputs& ordering, bool keepAllTopic);
    void publish(std::vector<TopicSnapshot> topics, bool keepAllTopic);
};

}  // namespace vazadar
