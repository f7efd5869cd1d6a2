#pragma once
// A small indeterminate progress indicator: an arc in the secondary text colour that turns
// while it is shown. Seen by accessibility as a busy progress bar.
#include <QTimer>
#include <QWidget>

namespace vazadar {

class BusyIndicator final : public QWidget {
public:
    explicit BusyIndicator(double size = 14, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(int(size_), int(size_)); }
    bool turning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double size_;
    int angle_ = 0;
    QTimer timer_;
};

}  // namespace vazadar
