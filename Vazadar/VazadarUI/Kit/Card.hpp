#pragma once
// The kit's card: its children stacked without spacing and padded on every side, on the
// theme's surface inside continuous corners of 14 with a hair border. Children draw no fill of
// their own, so nothing reaches past the corners.
#include <QVBoxLayout>
#include <QWidget>

namespace vazadar {

class Card : public QWidget {
public:
    static constexpr double cornerRadius = 14;

    explicit Card(double padding, QWidget* parent = nullptr);

    // Adds a child below the others.
    void add(QWidget* child);
    QVBoxLayout* stack() const { return stack_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* stack_;
};

}  // namespace vazadar
