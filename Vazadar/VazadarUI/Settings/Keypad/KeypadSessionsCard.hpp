#pragma once
// The "Sessions" card of the Keypad page: topic grouping, and while sessions are grouped the
// start topic, the topics with their counts and the topic order; then how recent a session
// must be to keep a key. Topic choices go through the application; the rest is stored.
#include <memory>
#include <vector>

#include "Vazadar/VazadarApp/Settings/KeypadPageHost.hpp"
#include "Vazadar/VazadarApp/Settings/KeypadPageRules.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"

class QVBoxLayout;

namespace vazadar {

class Row;
class SettingsMenu;

class KeypadSessionsCard final : public Card {
public:
    explicit KeypadSessionsCard(std::shared_ptr<KeypadPageHost> host, QWidget* parent = nullptr);

    // Reads the stored settings and the topics again.
    void refresh();
    SettingsMenu* groupingMenu() const { return grouping_; }
    SettingsMenu* startMenu() const { return start_; }
    SettingsMenu* orderMenu() const { return order_; }
    SettingsMenu* recencyMenu() const { return recency_; }
    // The start row, topic list and order row, shown while sessions are grouped.
    QWidget* topicGroup() const { return topicGroup_; }
    const std::vector<KeypadPageRules::TopicLine>& topicLines() const { return lines_; }

private:
    void rebuildStartMenu();
    void rebuildRecencyMenu();
    void rebuildTopicList();

    std::shared_ptr<KeypadPageHost> host_;
    SettingsMenu* grouping_;
    QWidget* topicGroup_;
    Row* startRow_;
    SettingsMenu* start_ = nullptr;
    std::vector<KeypadPageRules::TextOption> startOptions_;
    QWidget* topicList_;
    QVBoxLayout* topicListLayout_;
    std::vector<KeypadPageRules::TopicLine> lines_;
    SettingsMenu* order_;
    Row* recencyRow_;
    SettingsMenu* recency_ = nullptr;
    std::vector<KeypadPageRules::NumberOption> recencyOptions_;
};

}  // namespace vazadar
