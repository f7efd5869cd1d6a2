#pragma once
// A section's heading: its title at the leading edge and, when given, a monospaced text at
// the trailing edge.
#include <QWidget>

#include <optional>

namespace vazadar {

class KitText;

class SectionHeading : public QWidget {
public:
    SectionHeading(const QString& title, std::optional<QString> trailing = std::nullopt, QWidget* parent = nullptr);

    KitText* title() const { return title_; }
    KitText* trailing() const { return trailing_; }

private:
    KitText* title_;
    KitText* trailing_ = nullptr;
};

}  // namespace vazadar
