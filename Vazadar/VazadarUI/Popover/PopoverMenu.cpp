#include "Vazadar/VazadarUI/Popover/PopoverMenu.hpp"

#include <QKeySequence>
#include <QMenu>

namespace vazadar {

QString PopoverMenu::literalTitle(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void PopoverMenu::fill(QMenu& menu, const PopoverMenuContents& contents) {
    menu.clear();
    for (const auto& item : contents.items()) {
        if (item.kind == PopoverMenuItem::Kind::separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(literalTitle(item.title));
        action->setEnabled(item.enabled);
        if (!item.shortcut.empty()) {
            action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut), QKeySequence::PortableText));
        }
        if (item.kind == PopoverMenuItem::Kind::button && item.action) {
            QObject::connect(action, &QAction::triggered, &menu, [run = item.action] { run(); });
        }
    }
}

}  // namespace vazadar
