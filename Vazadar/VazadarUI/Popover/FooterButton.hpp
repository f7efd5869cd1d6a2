#pragma once
// One flat text button of the popover footer: the title, an optional shortcut hint after it, and
// a faint highlight while the pointer is over it. The whole rectangle takes clicks.
#include <QAbstractButton>

#include <functional>

namespace vazadar {

class FooterButton : public QAbstractButton {
public:
    FooterButton(const QString& title, const QString& keys, std::function<void()> action, QWidget* parent = nullptr);

    bool hovered() const { return hover_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString keys_;
    bool hover_ = false;
};

}  // namespace vazadar
