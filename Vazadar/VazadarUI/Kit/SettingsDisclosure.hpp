#pragma once
// A disclosure of the settings pages: a title that opens and closes the content below it.
// Closed when made.
#include <QWidget>

class QToolButton;

namespace vazadar {

class SettingsDisclosure : public QWidget {
public:
    SettingsDisclosure(const QString& title, QWidget* content, QWidget* parent = nullptr);

    bool isOpen() const;
    void setOpen(bool open);
    QToolButton* toggle() const { return toggle_; }
    QWidget* content() const { return content_; }

private:
    QToolButton* toggle_;
    QWidget* content_;
};

}  // namespace vazadar
