#pragma once
// A colour well: a small swatch of its colour that opens a colour picker when pressed. The
// picker is handed in, so tests and pictures choose without a dialog; by default it is the
// desktop's colour dialog without opacity.
#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace vazadar {

class ColourWell final : public QAbstractButton {
public:
    // The colour chosen starting from `current`; none when the picker was cancelled.
    using Picker = std::function<std::optional<QColor>(const QColor& current, const QString& title, QWidget* parent)>;

    ColourWell(const QString& accessibleName, Picker picker, QWidget* parent = nullptr);

    static Picker dialogPicker();
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    // Called with each colour the picker returns.
    std::function<void(const QColor&)> onPick;

    QSize sizeHint() const override { return QSize(44, 22); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picker picker_;
    QColor colour_;
};

}  // namespace vazadar
