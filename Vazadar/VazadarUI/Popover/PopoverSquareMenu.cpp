#include "Vazadar/VazadarUI/Popover/PopoverSquareMenu.hpp"

#include <QMenu>

namespace vazadar {

void PopoverSquareMenu::fill(QMenu& menu, const KeyContent& content, const PopoverActions& actions,
                             const std::function<void(const SessionSnapshot&)>& review) {
    const auto* key = content.as<KeyContent::Session>();
    if (!key) return;
    const SessionSnapshot session = key->session;
    // Plain titles: no '&' mnemonics in them.
    menu.addAction(session.isPinned ? unpinTitle : pinTitle,
                   [setPinned = actions.setPinned, session] {
                       if (setPinned) setPinned(session, !session.isPinned);
                   });
    if (session.activity == SessionActivity::waitingPermission || session.activity == SessionActivity::waitingQuestion) {
        menu.addAction(QString::fromUtf8(reviewTitle), [review, session] {
            if (review) review(session);
        });
    }
}

}  // namespace vazadar
