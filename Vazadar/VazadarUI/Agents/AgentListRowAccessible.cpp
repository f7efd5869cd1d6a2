#include "Vazadar/VazadarUI/Agents/AgentListRowAccessible.hpp"

#include "Vazadar/VazadarUI/Agents/AgentListRow.hpp"

namespace vazadar {

namespace {

QAccessibleInterface* make(const QString&, QObject* object) {
    // The rows have no meta-object of their own, so they are known by type, not class name.
    if (auto* row = dynamic_cast<AgentListRow*>(object)) return new AgentListRowAccessible(row);
    return nullptr;
}

}  // namespace

AgentListRowAccessible::AgentListRowAccessible(AgentListRow* row) : QAccessibleWidget(row, QAccessible::Button) {}

void AgentListRowAccessible::install() {
    static const bool installed = (QAccessible::installFactory(&make), true);
    (void)installed;
}

AgentListRow* AgentListRowAccessible::row() const { return static_cast<AgentListRow*>(widget()); }

QAccessible::State AgentListRowAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = row()->selected();
    return state;
}

QStringList AgentListRowAccessible::actionNames() const {
    return {QString::fromLatin1(showDetails), pressAction()};
}

void AgentListRowAccessible::doAction(const QString& actionName) {
    if (actionName == QLatin1String(showDetails) || actionName == pressAction()) row()->activate();
}

}  // namespace vazadar
