#pragma once
// The update helper's panel window: a centred plain-text label over an indeterminate progress
// bar, kept on top and shown without taking the focus.
#include <QWidget>

#include <string>

class QLabel;

namespace vazadar {

class UpdateHelperWindow final : public QWidget {
public:
    explicit UpdateHelperWindow(const std::string& heading);

    // Replaces the heading with "Restarting Vazadar…" and paints it at once.
    void showRestartingLabel();

private:
    QLabel* label_ = nullptr;
};

}  // namespace vazadar
