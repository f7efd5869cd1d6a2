#pragma once
// A device's card on a settings page: its title, an optional status chip at the trailing
// edge, and its content below, on the card fill with continuous corners of 14.
#include <QColor>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vazadar {

class KitText;
class StatusChip;

class DeviceCard : public QWidget {
public:
    DeviceCard(const QString& title, std::optional<QString> chip, QColor chipDot, QWidget* content,
               QWidget* parent = nullptr);

    KitText* title() const { return title_; }
    StatusChip* chip() const { return chip_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitText* title_;
    StatusChip* chip_ = nullptr;
};

}  // namespace vazadar
