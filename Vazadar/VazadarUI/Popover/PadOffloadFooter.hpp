#pragma once
// A tip card at the bottom of the popover grid: move the pad to a keypad or to a phone, with a
// QR code of the phone app's page (left out when no code can be made) and a button that hides
// the tip for good. Main thread only.
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string_view>

class QLabel;

namespace vazadar {

class PopoverSymbolButton;

class PadOffloadFooter : public QWidget {
public:
    static constexpr std::string_view phoneAppPageURL = "https://vazadar.app/mobile";

    // `link` is what the QR code encodes.
    explicit PadOffloadFooter(QWidget* parent = nullptr, std::string_view link = phoneAppPageURL);

    void apply(std::function<void()> dismiss);

    QLabel* title() const { return title_; }
    QLabel* body() const { return body_; }
    // Null when the code could not be made.
    QWidget* qrCode() const { return qr_; }
    QLabel* scanHint() const { return scan_; }
    PopoverSymbolButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QLabel* body_;
    QWidget* qr_ = nullptr;
    QLabel* scan_ = nullptr;
    PopoverSymbolButton* close_;
    std::function<void()> dismiss_;
};

}  // namespace vazadar
