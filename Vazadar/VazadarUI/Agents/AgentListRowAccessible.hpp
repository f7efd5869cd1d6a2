#pragma once
// What accessibility sees of an agent list row: one button, selected while its agent's detail
// is open, with the "Show details" action that selects it.
#include <QAccessibleWidget>

namespace vazadar {

class AgentListRow;

class AgentListRowAccessible final : public QAccessibleWidget {
public:
    static constexpr const char* showDetails = "Show details";

    explicit AgentListRowAccessible(AgentListRow* row);
    // Makes accessibility use this interface for agent list rows; safe to call again.
    static void install();

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    AgentListRow* row() const;
};

}  // namespace vazadar
