#pragma once
// The card for one held request: its whole text in a read-only box, the question's options,
// Allow, Deny or Send while it may still be answered here, and one status line. Re-checks the
// answer window every second, so the buttons go when the window ends.
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/RequestDetailPanelState.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace vazadar {

class RequestDetailPanel : public QWidget {
public:
    // `now` and `recheckMilliseconds` are injectable for tests.
    explicit RequestDetailPanel(SessionSnapshot displayed, QWidget* parent = nullptr,
                                std::function<Date()> now = [] { return Date::now(); }, int recheckMilliseconds = 1000);

    // The live snapshot of the same session (absent when gone), whether its agent may be
    // answered on screen, the actions and what Close does.
    void apply(std::optional<SessionSnapshot> current, bool enabled, PopoverActions actions, std::function<void()> close);
    // Re-evaluates against the current time; the timer calls it.
    void refresh();

    const RequestDetailPanelState& state() const { return state_; }
    QPlainTextEdit* requestBox() const { return request_; }
    QPushButton* allowButton() const { return allow_; }
    QPushButton* denyButton() const { return deny_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* closeButton() const { return close_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* remoteLabel() const { return remote_; }
    // The option buttons of each question, in order.
    const std::vector<std::vector<QPushButton*>>& optionButtons() const { return optionButtons_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyFonts();
    void rebuildQuestions(bool answerable);

    RequestDetailPanelState state_;
    std::function<Date()> now_;
    std::optional<SessionSnapshot> current_;
    bool enabled_ = false;
    PopoverActions actions_;
    std::function<void()> closePanel_;

    QLabel* agent_;
    QPushButton* close_;
    QLabel* title_;
    QLabel* host_;
    QPlainTextEdit* request_;
    QWidget* questions_;
    QVBoxLayout* questionRows_;
    QLabel* shortened_;
    QPushButton* open_;
    QPushButton* deny_;
    QPushButton* allow_;
    QPushButton* send_;
    QLabel* status_;
    QLabel* remote_;
    QTimer* timer_;
    std::vector<std::vector<QPushButton*>> optionButtons_;
    std::optional<std::pair<bool, PopoverActions::Picks>> shownQuestions_;
};

}  // namespace vazadar
