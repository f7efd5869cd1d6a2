#pragma once
// A keyboard shortcut as a row of key caps, 3 apart; read by accessibility as one element
// named by the keys joined with spaces.
#include <QStringList>
#include <QWidget>

namespace vazadar {

class KeyCombo : public QWidget {
public:
    explicit KeyCombo(QStringList keys, QWidget* parent = nullptr);

    const QStringList& keys() const { return keys_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The cap rectangles, in order.
    std::vector<QRectF> caps() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont capFont() const;

    QStringList keys_;
};

}  // namespace vazadar
