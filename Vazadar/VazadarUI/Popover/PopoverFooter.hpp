#pragma once
// The footer commands of a still popover picture (feedback, problem report, keypad snapshot,
// settings, quit) and the update-available notice. The live popover has these in its menu.
#include <QWidget>

#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "VazadarUpdates/Progress/WhatsNewOffer.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"
#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"

class QLabel;
class QPushButton;

namespace vazadar {

class FooterButton;
class WhatsNewMessageText;

class PopoverFooter : public QWidget {
public:
    PopoverFooter(const std::optional<BetaUpdateNotice>& updateNotice, const PopoverActions& actions,
                  QWidget* parent = nullptr);

    // Top to bottom, by title.
    const std::vector<FooterButton*>& buttons() const { return buttons_; }
    QPushButton* downloadButton() const { return download_; }
    WhatsNewMessageText* noticeMessage() const { return noticeMessage_; }

private:
    PopoverActions actions_;
    std::vector<FooterButton*> buttons_;
    QPushButton* download_ = nullptr;
    WhatsNewMessageText* noticeMessage_ = nullptr;
};

}  // namespace vazadar
