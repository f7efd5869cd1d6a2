#pragma once
// The feedback window's content: the draft form, the exact JSON that is sent, the status line,
// Send / Email / New message and the saved-feedback menu, all drawn from one FeedbackModel.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vazadar {

class FeedbackModel;
class KitText;
class SettingsButton;
class SettingsSegmented;
class SettingsSwitch;

class FeedbackView final : public QWidget {
public:
    static constexpr int width = 540;

    struct Options {
        // The address the e-mail button names; empty: none.
        std::string emailAddress;
        // The privacy page (https only); empty or otherwise: the link is hidden.
        std::string privacyURL;
        // Hands a link to the desktop (mail program, browser).
        std::function<void(const std::string& url)> openURL;
    };

    FeedbackView(std::shared_ptr<FeedbackModel> model, Options options, QWidget* parent = nullptr);
    ~FeedbackView() override;

    QPlainTextEdit* messageEditor() const { return message_; }
    QLineEdit* emailField() const { return email_; }
    SettingsSwitch* diagnosticsSwitch() const { return diagnostics_; }
    SettingsSegmented* kindPicker() const { return kind_; }
    QPlainTextEdit* preview() const { return preview_; }
    SettingsButton* sendButton() const { return send_; }
    SettingsButton* emailButton() const { return mail_; }
    SettingsButton* newMessageButton() const { return newMessage_; }
    QPushButton* savedMenu() const { return saved_; }
    KitText* statusLine() const { return status_; }
    QWidget* form() const { return form_; }

    // Reads the model again.
    void refresh();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    std::shared_ptr<FeedbackModel> model_;
    Options options_;
    bool reading_ = false;
    QWidget* form_ = nullptr;
    SettingsSegmented* kind_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLineEdit* email_ = nullptr;
    SettingsSwitch* diagnostics_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;
    KitText* status_ = nullptr;
    SettingsButton* send_ = nullptr;
    SettingsButton* mail_ = nullptr;
    SettingsButton* newMessage_ = nullptr;
    QPushButton* saved_ = nullptr;
    KitText* privacy_ = nullptr;
};

}  // namespace vazadar
