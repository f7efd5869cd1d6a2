#pragma once
// The Remote Hosts page of the settings window: the hosts followed over ssh with their state,
// the field that adds one, and what the Codex and ZCode installs change. Every action is the
// application's; the page shows what the application publishes.
#include <QWidget>

#include <memory>
#include <vector>

#include "Vazadar/VazadarApp/Settings/RemotePageHost.hpp"
#include "Vazadar/VazadarUI/Tasks/CoalescedCall.hpp"

class QVBoxLayout;

namespace vazadar {

class ConsoleField;
class HostRow;
class KitText;
class Section_;
class SettingsButton;
class SettingsDisclosure;

class RemoteTab final : public QWidget {
public:
    explicit RemoteTab(std::shared_ptr<RemotePageHost> host, QWidget* parent = nullptr);
    ~RemoteTab() override;

    // Reads the application again.
    void refresh();
    // Adds the field's text and empties the field.
    void add();

    const std::vector<HostRow*>& rows() const { return rows_; }
    HostRow* row(const std::string& alias) const;
    Section_* hostsSection() const { return section_; }
    ConsoleField* field() const { return field_; }
    SettingsButton* addButton() const { return addButton_; }
    // Why the last alias typed was refused; hidden otherwise.
    KitText* addError() const { return addError_; }
    SettingsDisclosure* codexDisclosure() const { return codex_; }
    SettingsDisclosure* zcodeDisclosure() const { return zcode_; }

private:
    std::shared_ptr<RemotePageHost> host_;
    Section_* section_;
    QVBoxLayout* rowsStack_;
    std::vector<HostRow*> rows_;
    std::vector<QWidget*> hairlines_;
    ConsoleField* field_;
    SettingsButton* addButton_;
    KitText* addError_;
    SettingsDisclosure* codex_;
    SettingsDisclosure* zcode_;
    ObserverID observer_ = 0;
    CoalescedCall refreshLater_{this, [this] { refresh(); }};
};

}  // namespace vazadar
