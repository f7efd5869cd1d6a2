#pragma once
// A small heading: its text in capitals, monospaced 10 semibold in the theme's faint colour,
// and an optional trailing text as given, at the leading edge of the full width.
#include <QWidget>

#include <optional>

namespace vazadar {

class KitText;

class Kicker : public QWidget {
public:
    explicit Kicker(const QString& text, std::optional<QString> trailing = std::nullopt, QWidget* parent = nullptr);

    KitText* text() const { return text_; }
    KitText* trailing() const { return trailing_; }

private:
    KitText* text_;
    KitText* trailing_ = nullptr;
};

}  // namespace vazadar
