#pragma once
// One line of a source list: a status dot, a label 118 wide, a path shortened in the middle
// and a status word at the trailing edge, 40 high. Neutral wins over ok; a good dot takes the
// accent (gold without one); good and problem dots glow in the dark theme.
#include <QColor>
#include <QWidget>

#include <optional>

namespace vazadar {

class StatusDot;

class StatusRow : public QWidget {
public:
    enum class State { neutral, good, problem };

    StatusRow(const QString& title, const QString& path, const QString& value, bool ok, bool neutral,
              std::optional<QColor> accent = std::nullopt, QWidget* parent = nullptr);

    State state() const;
    // The colours and glow of the state on a theme.
    QColor dotColour() const;
    bool dotGlows() const;
    QColor valueColour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_, path_, value_;
    bool ok_, neutral_;
    std::optional<QColor> accent_;
};

}  // namespace vazadar
