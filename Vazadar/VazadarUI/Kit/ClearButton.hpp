#pragma once
// A button that draws nothing: a click area laid over a face drawn elsewhere.
#include <QAbstractButton>

namespace vazadar {

class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent = nullptr) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace vazadar
