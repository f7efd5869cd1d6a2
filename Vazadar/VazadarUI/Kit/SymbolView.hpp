#pragma once
// A symbol image at a point size in a theme colour; decorative, hidden from accessibility.
#include <QWidget>

#include <functional>
#include <string>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

class SymbolView : public QWidget {
public:
    using ColourRole = std::function<QColor(const Theme&)>;

    SymbolView(std::string symbol, double points, ColourRole colour, QWidget* parent = nullptr);

    void setColourRole(ColourRole colour);
    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    double points_;
    ColourRole colour_;
};

}  // namespace vazadar
