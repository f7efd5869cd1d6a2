#pragma once
// An agent's on/off switch, tinted with the agent's colour while on.
#include <QAbstractButton>
#include <functional>

#include "VazadarContracts/Session/AgentDescriptor.hpp"

namespace vazadar {

class AgentEnabledSwitch : public QAbstractButton {
public:
    AgentEnabledSwitch(const AgentDescriptor& agent, bool on, std::function<void(bool)> onChange,
                       QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(32, 18); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    QColor tint_;
    std::function<void(bool)> onChange_;
};

}  // namespace vazadar
