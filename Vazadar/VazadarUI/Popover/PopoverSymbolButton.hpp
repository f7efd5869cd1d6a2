#pragma once
// A borderless button showing one drawn symbol (a cross) in a colour; spoken by its label.
#include <QAbstractButton>
#include <QColor>

namespace vazadar {

class PopoverSymbolButton : public QAbstractButton {
public:
    // `side` is the button's square in points, `stroke` the symbol's line width.
    PopoverSymbolButton(const QString& spokenLabel, double side, double symbol, double stroke,
                        QWidget* parent = nullptr);
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double side_;
    double symbol_;
    double stroke_;
    QColor color_ = Qt::white;
};

}  // namespace vazadar
