#pragma once
// A capsule chip of a coloured dot and a short text; read by accessibility as one element.
#include <QColor>
#include <QWidget>

namespace vazadar {

class StatusChip : public QWidget {
public:
    StatusChip(const QString& text, QColor dot, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QColor dot() const { return dot_; }
    void set(const QString& text, QColor dot);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QString text_;
    QColor dot_;
};

}  // namespace vazadar
