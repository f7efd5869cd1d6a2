#pragma once
// The what's-new banner above the grid: "What's new in <version>", the release message in
// three lines, a close button and, for a long message, "More…". Main thread only.
#include <QWidget>

#include <functional>

#include "VazadarUpdates/Progress/WhatsNewOffer.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"
#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"

class QLabel;
class QPushButton;

namespace vazadar {

class PopoverSymbolButton;
class WhatsNewMessageText;

class WhatsNewBanner : public QWidget {
public:
    explicit WhatsNewBanner(QWidget* parent = nullptr);

    void apply(const WhatsNewOffer& offer, std::function<void()> close, std::function<void()> more);

    QLabel* title() const { return title_; }
    WhatsNewMessageText* message() const { return message_; }
    PopoverSymbolButton* closeButton() const { return close_; }
    // Hidden unless the message is long.
    QPushButton* moreButton() const { return more_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QLabel* title_;
    PopoverSymbolButton* close_;
    WhatsNewMessageText* message_;
    QPushButton* more_;
    std::function<void()> onClose_;
    std::function<void()> onMore_;
};

}  // namespace vazadar
