#pragma once
// A borderless button that shows a symbol and opens its menu at once when pressed, without the
// menu's indicator arrow.
#include <QToolButton>

#include <string>

namespace vazadar {

class SymbolMenuButton final : public QToolButton {
public:
    SymbolMenuButton(std::string symbol, double points, const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    double points_;
};

}  // namespace vazadar
