#pragma once
// Which topic the keypad shows, the page of each topic, the topic picker and the hub's jump to
// a waiting session; turned into the presentation the planner draws.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "VazadarContracts/Pad/HubNavigationTarget.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Topics/TopicCatalog.hpp"
#include "VazadarContracts/Topics/TopicDefinition.hpp"
#include "VazadarContracts/Topics/TopicPreferences.hpp"
#include "VazadarContracts/Topics/TopicPresentation.hpp"

namespace vazadar {

struct TopicNavigationState {
    static constexpr int64_t pickerKeysPerPage = 7;

    TopicPreferences preferences;
    std::string activeTopicID = "all";
    std::map<std::string, int64_t> pages;
    uint64_t revision = 0;
    uint64_t pickerEpoch = 0;
    bool pickerOpen = false;
    int64_t pickerPage = 0;
    std::vector<TopicDefinition> frozen;
    TopicDefinition activeDefinition;
    bool started = false;

    explicit TopicNavigationState(TopicPreferences preferences = {});

    std::set<std::string> referencedTopicIDs() const;
    int64_t activePage() const;
    int64_t pickerPageCount() const;

    void catalogTopics(const TopicCatalog& catalog);
    void activate(const TopicDefinition& definition, const TopicCatalog& catalog);
    void applyPreferences(const TopicPreferences& preferences, const TopicCatalog& catalog);
    void closePicker();
    void sync(const TopicCatalog& catalog);
    void setPage(int64_t page, const TopicCatalog& catalog);
    void movePage(int64_t by, const TopicCatalog& catalog);
    void openPicker(const TopicCatalog& catalog);
    std::optional<TopicDefinition> pickerEntry(int64_t key) const;
    std::optional<HubNavigationTarget> globalTarget(std::span<const SessionSnapshot> sessions,
                                                    const TopicCatalog& catalog) const;
    bool topic(const HubNavigationTarget& target, std::span<const SessionSnapshot> sessions, const TopicCatalog& catalog);
    TopicPresentation placement(const TopicCatalog& catalog, std::span<const SessionSnapshot> sessions) const;

    // The definition of "all".
    static TopicDefinition allDefinition();
    // A catalog entry for a definition the catalog lacks: no members, no slots.
    static TopicSnapshot madeUpEntry(const TopicDefinition& definition);

    bool operator==(const TopicNavigationState&) const = default;
};

}  // namespace vazadar
