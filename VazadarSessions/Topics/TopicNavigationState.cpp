#include "VazadarSessions/Topics/TopicNavigationState.hpp"

#include <algorithm>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"

namespace vazadar {

namespace {

constexpr VazadarColor kNeutral{156, 143, 128};

int64_t pageCountOf(const TopicCatalog& catalog, const std::string& id) {
    auto topic = catalog.topic(id);
    return topic ? topic->placement.pageCount() : 1;
}

int64_t divideBy8(int64_t slot) { return slot / 8; }

}  // namespace

TopicDefinition TopicNavigationState::allDefinition() {
    return TopicDefinition{"all", TopicGrouping::none, "all", TopicCopy::localized("topics.all"), kNeutral, 0};
}

TopicSnapshot TopicNavigationState::madeUpEntry(const TopicDefinition& definition) {
    TopicSnapshot entry;
    entry.definition = definition;
    return entry;
}

TopicNavigationState::TopicNavigationState(TopicPreferences preferences)
    : preferences(std::move(preferences)), activeDefinition(allDefinition()) {}

std::set<std::string> TopicNavigationState::referencedTopicIDs() const {
    return {activeTopicID, preferences.startingTopicID};
}

int64_t TopicNavigationState::activePage() const {
    auto it = pages.find(activeTopicID);
    return it == pages.end() ? 0 : it->second;
}

int64_t TopicNavigationState::pickerPageCount() const {
    const auto count = static_cast<int64_t>(frozen.size());
    if (count < 2) return 1;
    return (count - 1 + pickerKeysPerPage - 1) / pickerKeysPerPage;
}

void TopicNavigationState::closePicker() {
    if (!pickerOpen) return;
    pickerOpen = false;
    ++revision;
    ++pickerEpoch;
}

void TopicNavigationState::activate(const TopicDefinition& definition, const TopicCatalog& catalog) {
    activeTopicID = definition.id;
    activeDefinition = definition;
    closePicker();
    sync(catalog);
    ++revision;
}

void TopicNavigationState::sync(const TopicCatalog& catalog) {
    auto topic = catalog.topic(activeTopicID);
    if (topic) activeDefinition = topic->definition;
    const int64_t n = topic ? topic->placement.pageCount() : 1;
    auto it = pages.find(activeTopicID);
    if (it == pages.end()) return;
    const int64_t clamped = std::clamp<int64_t>(it->second, 0, std::max<int64_t>(n, 1) - 1);
    if (clamped != it->second) {
        it->second = clamped;
        ++revision;
    }
}

void TopicNavigationState::setPage(int64_t page, const TopicCatalog& catalog) {
    const int64_t n = pageCountOf(catalog, activeTopicID);
    const int64_t clamped = std::clamp<int64_t>(page, 0, std::max<int64_t>(n, 1) - 1);
    auto it = pages.find(activeTopicID);
    if ((it != pages.end() && it->second != clamped) || (it == pages.end() && clamped != 0)) {
        pages[activeTopicID] = clamped;
        ++revision;
    }
}

void TopicNavigationState::movePage(int64_t by, const TopicCatalog& catalog) {
    if (pickerOpen) {
        int64_t moved = 0;
        if (__builtin_add_overflow(pickerPage, by, &moved)) moved = by < 0 ? 0 : pickerPageCount() - 1;
        const int64_t next = std::clamp<int64_t>(moved, 0, pickerPageCount() - 1);
        if (next != pickerPage) {
            pickerPage = next;
            ++revision;
            ++pickerEpoch;
        }
        return;
    }
    int64_t moved = 0;
    if (__builtin_add_overflow(activePage(), by, &moved)) moved = by < 0 ? 0 : activePage();
    setPage(moved, catalog);
}

void TopicNavigationState::applyPreferences(const TopicPreferences& next, const TopicCatalog& catalog) {
    const bool groupingChanged = next.groupBy != preferences.groupBy;
    preferences = next;
    if (!groupingChanged) return;
    closePicker();
    activeTopicID = "all";
    activeDefinition = allDefinition();
    sync(catalog);
    revision += 2;
}

void TopicNavigationState::catalogTopics(const TopicCatalog& catalog) {
    if (started) return;
    started = true;
    const std::string& s = preferences.startingTopicID;
    if (auto topic = catalog.topic(s)) {
        activate(topic->definition, catalog);
        return;
    }
    if (preferences.startingDefinition && preferences.startingDefinition->id == s &&
        preferences.startingDefinition->grouping == preferences.groupBy) {
        activate(*preferences.startingDefinition, catalog);
        return;
    }
    if (preferences.groupBy == TopicGrouping::host && s == "host:local") {
        activate(TopicDefinition{s, TopicGrouping::host, "local", TopicCopy::localized("topics.local"), kNeutral, 0}, catalog);
        return;
    }
    constexpr std::string_view agentPrefix = "agent:";
    if (preferences.groupBy == TopicGrouping::agent && s.starts_with(agentPrefix) && s.size() > agentPrefix.size()) {
        const std::string rest = s.substr(agentPrefix.size());
        const auto& builtIns = AgentKind::builtIns();
        const bool builtIn = std::any_of(builtIns.begin(), builtIns.end(), [&](const AgentKind& k) { return k.rawValue == rest; });
        if (builtIn || AgentKind::isValidExternalKind(rest)) {
            const std::string name = rest.find('.') != std::string::npos ? rest : AgentKind(rest).displayName();
            activate(TopicDefinition{s, TopicGrouping::agent, rest, name, kNeutral, 0}, catalog);
        }
    }
}

void TopicNavigationState::openPicker(const TopicCatalog& catalog) {
    if (preferences.groupBy == TopicGrouping::none) return;
    const std::set<std::string> referenced = referencedTopicIDs();
    std::vector<TopicSnapshot> entries;
    for (const auto& topic : catalog.topics) {
        if (topic.definition.id == "all" || topic.definition.grouping != preferences.groupBy) continue;
        if (topic.memberUIDs.empty() && !referenced.contains(topic.definition.id)) continue;
        entries.push_back(topic);
    }
    auto listed = [&](const std::string& id) {
        return std::any_of(entries.begin(), entries.end(), [&](const TopicSnapshot& e) { return e.definition.id == id; });
    };
    if (!listed(activeTopicID) && activeTopicID != "all") entries.push_back(madeUpEntry(activeDefinition));
    if (preferences.startingDefinition && !listed(preferences.startingDefinition->id) &&
        preferences.startingDefinition->id != "all") {
        entries.push_back(madeUpEntry(*preferences.startingDefinition));
    }
    if (preferences.order == TopicOrderPolicy::waitingFirst) {
        std::stable_sort(entries.begin(), entries.end(), [](const TopicSnapshot& a, const TopicSnapshot& b) {
            if (a.waiting != b.waiting) return a.waiting > b.waiting;
            return a.definition.rank < b.definition.rank;
        });
    }
    frozen.clear();
    frozen.push_back(allDefinition());
    for (const auto& e : entries) frozen.push_back(e.definition);
    pickerPage = 0;
    pickerOpen = true;
    ++revision;
    ++pickerEpoch;
}

std::optional<TopicDefinition> TopicNavigationState::pickerEntry(int64_t key) const {
    if (!pickerOpen || key < 0 || key > 7) return std::nullopt;
    if (key == 0) {
        if (frozen.empty()) return std::nullopt;
        return frozen.front();
    }
    const int64_t index = pickerPage * pickerKeysPerPage + key;
    if (index < 0 || index >= static_cast<int64_t>(frozen.size())) return std::nullopt;
    return frozen[static_cast<size_t>(index)];
}

std::optional<HubNavigationTarget> TopicNavigationState::globalTarget(std::span<const SessionSnapshot> sessions,
                                                                      const TopicCatalog& catalog) const {
    auto waiting = HubSummary::firstWaitingSession(sessions);
    if (!waiting) return std::nullopt;
    const std::string uid = waiting->uid();
    std::string destination;
    auto active = catalog.topic(activeTopicID);
    if (activeTopicID == "all" || (active && active->memberUIDs.contains(uid))) {
        destination = activeTopicID;
    } else if (auto it = catalog.membership.find(uid); it != catalog.membership.end()) {
        destination = it->second;
    } else {
        destination = "all";
    }
    auto found = catalog.topic(destination);
    if (!found) found = catalog.topic("all");
    if (!found) return std::nullopt;
    auto slot = found->placement.slots.find(uid);
    if (slot == found->placement.slots.end()) return std::nullopt;
    HubNavigationTarget target;
    target.sessionUID = uid;
    target.displayName = waiting->title;
    target.agent = waiting->agent;
    if (waiting->host != localHost) target.remoteHost = waiting->host;
    target.destinationTopicID = found->definition.id;
    target.destinationTopicName = found->definition.name;
    target.destinationPage = divideBy8(slot->second);
    target.destinationPageCount = found->placement.pageCount();
    target.presentationRevision = revision;
    return target;
}

bool TopicNavigationState::topic(const HubNavigationTarget& target, std::span<const SessionSnapshot> sessions,
                                 const TopicCatalog& catalog) {
    if (target.presentationRevision != revision) return false;
    const bool waiting = std::any_of(sessions.begin(), sessions.end(), [&](const SessionSnapshot& s) {
        return isWaiting(s.activity) && s.uid() == target.sessionUID;
    });
    if (!waiting) return false;
    std::string destination = "all";
    if (auto t = catalog.topic(target.destinationTopicID); t && t->memberUIDs.contains(target.sessionUID))
        destination = target.destinationTopicID;
    auto found = catalog.topic(destination);
    if (!found) return false;
    auto slot = found->placement.slots.find(target.sessionUID);
    if (slot == found->placement.slots.end()) return false;
    activeTopicID = found->definition.id;
    activeDefinition = found->definition;
    closePicker();
    sync(catalog);
    ++revision;
    setPage(divideBy8(slot->second), catalog);
    return true;
}

TopicPresentation TopicNavigationState::placement(const TopicCatalog& catalog,
                                                  std::span<const SessionSnapshot> sessions) const {
    TopicPresentation p;
    p.grouping = preferences.groupBy;
    auto active = catalog.topic(activeTopicID);
    p.active = active ? *active : madeUpEntry(activeDefinition);
    p.navigationRevision = revision;
    p.pickerOpen = pickerOpen;
    p.pickerEpoch = pickerEpoch;
    p.pickerPage = pickerPage;
    p.pickerPageCount = pickerPageCount();
    p.catalogRevision = catalog.revision;
    if (pickerOpen) {
        for (int64_t key = 0; key < 8; ++key) {
            auto definition = pickerEntry(key);
            if (!definition) continue;
            auto topic = catalog.topic(definition->id);
            p.entries.push_back(topic ? *topic : madeUpEntry(*definition));
        }
    }
    p.globalTarget = globalTarget(sessions, catalog);
    return p;
}

}  // namespace vazadar
