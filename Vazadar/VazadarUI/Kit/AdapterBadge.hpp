#pragma once
// An agent's badge: a swatch of its colour and its name, on a rounded capsule.
#include <QWidget>

#include "VazadarContracts/Session/AgentDescriptor.hpp"

namespace vazadar {

class AdapterBadge : public QWidget {
public:
    explicit AdapterBadge(const AgentDescriptor& agent, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QColor tint_;
};

}  // namespace vazadar
