#pragma once
// One check line of a page: a checkmark (or an open circle while pending), the text and an
// optional monospaced line under it.
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace vazadar {

class OnbCheck : public QWidget {
public:
    OnbCheck(const QString& text, const std::optional<QString>& mono, bool pending, QWidget* parent = nullptr);

    // A label in the dark theme's colours.
    static QLabel* label(const QString& text, const QFont& font, const QColor& colour, bool wraps);
};

}  // namespace vazadar
