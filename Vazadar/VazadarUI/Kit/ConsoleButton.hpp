#pragma once
// The kit's console button: five kinds, a compact size and an optional primary fill; colours
// from the widget's theme.
#include <QAbstractButton>
#include <QColor>

class QPainter;

#include <optional>

namespace vazadar {

enum class ButtonKind { primary, secondary, quiet, danger, attention };

class ConsoleButton : public QAbstractButton {
public:
    explicit ConsoleButton(const QString& title, ButtonKind kind = ButtonKind::secondary, QWidget* parent = nullptr);

    ButtonKind kind() const { return kind_; }
    void setKind(ButtonKind kind);
    bool compact() const { return compact_; }
    void setCompact(bool compact);
    // Used by the primary kind only.
    void setFill(std::optional<QColor> fill);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Opacity of the whole button: 0.45 disabled, 0.75 pressed, else 1.
    double drawnOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void paintFace(QPainter& painter);
    QFont labelFont() const;

    ButtonKind kind_;
    bool compact_ = false;
    std::optional<QColor> fill_;
};

}  // namespace vazadar
