#pragma once
// The title block of a settings page: the title at 28 semibold and the subtitle wrapping
// below it; one accessibility element marked as a heading.
#include <QWidget>

namespace vazadar {

class KitText;

class SettingsPageHeader : public QWidget {
public:
    SettingsPageHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    KitText* title() const { return title_; }
    KitText* subtitle() const { return subtitle_; }

private:
    KitText* title_;
    KitText* subtitle_;
};

}  // namespace vazadar
