#include "Vazadar/VazadarUI/Settings/Keypad/KeypadSessionsCard.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/TopicPreferenceEdits.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"

namespace vazadar {

namespace {

QString copy(std::string_view key) { return QString::fromStdString(TopicCopy::localized(key)); }
QString raw(std::string_view value) { return QString::fromUtf8(value.data(), qsizetype(value.size())); }

std::vector<SettingsMenu::Option> options(const std::vector<KeypadPageRules::TextOption>& list) {
    std::vector<SettingsMenu::Option> out;
    for (const auto& [value, title] : list) out.emplace_back(QString::fromStdString(value), QString::fromStdString(title));
    return out;
}

// A dot of the topic's colour, 8 points across.
class TopicDot final : public QWidget {
public:
    TopicDot(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor colour_;
};

QWidget* topicLine(const KeypadPageRules::TopicLine& line) {
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(14, 4, 14, 4);
    row->addWidget(new TopicDot(QColor(line.color.r, line.color.g, line.color.b), widget), 0, Qt::AlignVCenter);
    row->addWidget(new KitText(QString::fromStdString(line.name), {13}, [](const Theme& t) { return t.text; }, widget));
    row->addStretch(1);
    row->addWidget(new KitText(QString::number(line.members), {13}, [](const Theme& t) { return t.secondaryText(); }, widget));
    return widget;
}

}  // namespace

KeypadSessionsCard::KeypadSessionsCard(std::shared_ptr<KeypadPageHost> host, QWidget* parent)
    : Card(0, parent), host_(std::move(host)) {
    auto load = [host = host_] { return TopicPreferences::load(*host->defaults()); };

    auto* groupRow = new Row(copy("topics.groupBy"), copy("topics.groupCaption"));
    grouping_ = new SettingsMenu(
        copy("topics.groupBy"), options(KeypadPageRules::groupingOptions()),
        {[load] { return QVariant(raw(toString(load().groupBy))); },
         [load, host = host_](QVariant value) {
             const auto grouping = fromString<TopicGrouping>(value.toString().toStdString());
             const auto stored = load();
             if (!grouping || *grouping == stored.groupBy) return;
             host->applyTopicPreferences(TopicPreferenceEdits::grouping(stored, *grouping));
         }},
        200);
    groupRow->addTrailing(grouping_);
    add(groupRow);

    topicGroup_ = new QWidget;
    auto* group = new QVBoxLayout(topicGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    group->addWidget(new Hairline(0));
    startRow_ = new Row(copy("topics.start"), std::nullopt);
    group->addWidget(startRow_);
    topicList_ = new QWidget;
    topicListLayout_ = new QVBoxLayout(topicList_);
    topicListLayout_->setContentsMargins(0, 0, 0, 0);
    topicListLayout_->setSpacing(0);
    group->addWidget(topicList_);
    auto* orderRow = new Row(copy("topics.order"), copy("topics.orderCaption"));
    order_ = new SettingsMenu(
        copy("topics.order"), options(KeypadPageRules::orderOptions()),
        {[load] { return QVariant(raw(toString(load().order))); },
         [load, host = host_](QVariant value) {
             const auto order = fromString<TopicOrderPolicy>(value.toString().toStdString());
             const auto stored = load();
             if (!order || *order == stored.order) return;
             host->applyTopicPreferences(TopicPreferenceEdits::order(stored, *order));
         }},
        200);
    orderRow->addTrailing(order_);
    group->addWidget(orderRow);
    add(topicGroup_);

    add(new Hairline(0));
    recencyRow_ = new Row(QStringLiteral("Show sessions active in the last"),
                          QStringLiteral("Working and waiting sessions always keep a key. Keys sort by state: waiting, "
                                         "working, just finished, then idle. A new wait moves up at once."));
    add(recencyRow_);
    refresh();
}

namespace {

// The replaced menu goes once the event in progress is over (its own choice may be running).
void retire(SettingsMenu* menu) {
    if (!menu) return;
    menu->hide();
    menu->deleteLater();
}

}  // namespace

void KeypadSessionsCard::rebuildStartMenu() {
    retire(start_);
    auto load = [host = host_] { return TopicPreferences::load(*host->defaults()); };
    start_ = new SettingsMenu(
        copy("topics.start"), options(startOptions_),
        {[load] { return QVariant(QString::fromStdString(load().startingTopicID)); },
         [load, host = host_](QVariant value) {
             const std::string id = value.toString().toStdString();
             const auto stored = load();
             if (id == stored.startingTopicID) return;
             host->applyTopicPreferences(TopicPreferenceEdits::start(stored, id, host->topicCatalog()));
         }},
        200);
    startRow_->addTrailing(start_);
}

void KeypadSessionsCard::rebuildRecencyMenu() {
    retire(recency_);
    std::vector<SettingsMenu::Option> choices;
    for (const auto& [minutes, title] : recencyOptions_)
        choices.emplace_back(QVariant(qlonglong(minutes)), QString::fromStdString(title));
    const auto defaults = host_->defaults();
    recency_ = new SettingsMenu(
        QStringLiteral("Recent sessions"), std::move(choices),
        {[defaults] {
             // Whole numbers stored as doubles (as imported settings hold them) read as integers.
             return QVariant(qlonglong(defaults->integer(VazadarSettingsKey::recencyMinutes)
                                           .value_or(VazadarSettingsKey::Default::recencyMinutes)));
         },
         [defaults](QVariant value) { defaults->set(VazadarSettingsKey::recencyMinutes, int64_t(value.toLongLong())); }},
        200);
    recencyRow_->addTrailing(recency_);
}

void KeypadSessionsCard::rebuildTopicList() {
    while (auto* item = topicListLayout_->takeAt(0)) {
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const auto& line : lines_) topicListLayout_->addWidget(topicLine(line));
}

void KeypadSessionsCard::refresh() {
    const auto stored = TopicPreferences::load(*host_->defaults());
    grouping_->refresh();
    topicGroup_->setVisible(stored.groupBy != TopicGrouping::none);
    const auto& catalog = host_->topicCatalog();
    if (auto starts = KeypadPageRules::startOptions(catalog); !start_ || starts != startOptions_) {
        startOptions_ = std::move(starts);
        rebuildStartMenu();
    } else {
        start_->refresh();
    }
    if (auto lines = KeypadPageRules::topicLines(catalog, host_->referencedTopicIDs()); lines != lines_) {
        lines_ = std::move(lines);
        rebuildTopicList();
    }
    order_->refresh();
    const int64_t minutes = host_->defaults()->integer(VazadarSettingsKey::recencyMinutes)
                                .value_or(VazadarSettingsKey::Default::recencyMinutes);
    if (auto choices = KeypadPageRules::recencyOptions(minutes); !recency_ || choices != recencyOptions_) {
        recencyOptions_ = std::move(choices);
        rebuildRecencyMenu();
    } else {
        recency_->refresh();
    }
}

}  // namespace vazadar
