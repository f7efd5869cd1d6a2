#include "Vazadar/VazadarUI/Feedback/FeedbackView.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Feedback/FeedbackModel.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString kindTitle(FeedbackKind kind) {
    auto title = q(FeedbackKinds::rawValue(kind));
    if (!title.isEmpty()) title[0] = title[0].toUpper();
    return title;
}

KitText* text(const QString& content, double points, QFont::Weight weight, bool dim, QWidget* parent) {
    auto* label = new KitText(content, {points, weight, false, 0},
                              dim ? KitText::ColourRole([](const Theme& t) { return t.dim; })
                                  : KitText::ColourRole([](const Theme& t) { return t.text; }),
                              parent);
    label->setWraps(true);
    return label;
}

}  // namespace

FeedbackView::FeedbackView(std::shared_ptr<FeedbackModel> model, Options options, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), options_(std::move(options)) {
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(text("Send Feedback", 20, QFont::DemiBold, false, this));
    column->addWidget(text("Report a bug, suggest an improvement, or tell us what is frustrating.", 13, QFont::Normal, true, this));
    column->addWidget(text("Leave secrets, prompts, paths and private task text out of your message.", 11.5, QFont::Normal, true, this));

    form_ = new QWidget(this);
    auto* draft = new QVBoxLayout(form_);
    draft->setContentsMargins(0, 0, 0, 0);
    draft->setSpacing(10);
    std::vector<SettingsSegmented::Option> kinds;
    for (auto kind : FeedbackKinds::all) kinds.emplace_back(int(kind), kindTitle(kind));
    KitBinding<QVariant> kindBinding{[this] { return QVariant(int(model_->kind())); },
                                     [this](QVariant value) { model_->setKind(FeedbackKind(value.toInt())); }};
    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(10);
    kindRow->addWidget(text("Kind", 13, QFont::Normal, false, form_));
    kind_ = new SettingsSegmented("Kind", std::move(kinds), std::move(kindBinding), 14, form_);
    kindRow->addWidget(kind_);
    kindRow->addStretch(1);
    draft->addLayout(kindRow);
    draft->addWidget(text("Message", 13, QFont::DemiBold, false, form_));
    message_ = new QPlainTextEdit(form_);
    message_->setAccessibleName("Feedback message");
    message_->setFixedHeight(110);
    message_->setTabChangesFocus(true);
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        if (!reading_) model_->setMessage(message_->toPlainText().toStdString());
    });
    draft->addWidget(message_);
    email_ = new QLineEdit(form_);
    email_->setPlaceholderText("Email for a reply (optional)");
    email_->setAccessibleName("Email for a reply (optional)");
    connect(email_, &QLineEdit::textChanged, this, [this](const QString& value) {
        if (!reading_) model_->setEmail(value.toStdString());
    });
    draft->addWidget(email_);
    auto* toggleRow = new QHBoxLayout;
    toggleRow->setSpacing(10);
    diagnostics_ = new SettingsSwitch("Include diagnostics", false, form_);
    connect(diagnostics_, &QAbstractButton::toggled, this, [this](bool on) {
        if (!reading_) model_->setIncludeDiagnostics(on);
    });
    toggleRow->addWidget(diagnostics_);
    toggleRow->addWidget(text("Include diagnostics", 13, QFont::Normal, false, form_));
    toggleRow->addStretch(1);
    draft->addLayout(toggleRow);
    draft->addWidget(text("Diagnostics include versions, keypad connection, built-in agents, theme and four switches. No "
                          "session titles, prompts, paths or task text.",
                          11.5, QFont::Normal, true, form_));
    column->addWidget(form_);

    column->addWidget(text("Preview: exactly what is sent", 13, QFont::DemiBold, false, this));
    preview_ = new QPlainTextEdit(this);
    preview_->setReadOnly(true);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    preview_->setFrameShape(QFrame::NoFrame);
    preview_->setFixedHeight(140);
    preview_->document()->setDocumentMargin(8);
    preview_->setAccessibleName("Preview: exactly what is sent");
    column->addWidget(preview_);
    column->addWidget(text("The pseudonymous machine hash is used for abuse limits. Email and diagnostics are optional. "
                           "Feedback is kept for 365 days and deleted on the next hourly cleanup run.",
                           11.5, QFont::Normal, true, this));
    status_ = text("", 13, QFont::Normal, false, this);
    column->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    send_ = new SettingsButton("Send Feedback", SettingsButtonKind::primary, {.small = true}, this);
    connect(send_, &QAbstractButton::clicked, this, [this] { model_->submit(); });
    const auto address = q(options_.emailAddress);
    mail_ = new SettingsButton(address.isEmpty() ? QString("Email") : "Email " + address, SettingsButtonKind::secondary, {.small = true}, this);
    connect(mail_, &QAbstractButton::clicked, this, [this] {
        if (auto url = model_->mailtoURL(options_.emailAddress); url && options_.openURL) options_.openURL(*url);
    });
    newMessage_ = new SettingsButton("New message", SettingsButtonKind::secondary, {.small = true}, this);
    connect(newMessage_, &QAbstractButton::clicked, this, [this] { model_->newMessage(); });
    for (auto* button : {static_cast<QWidget*>(send_), static_cast<QWidget*>(mail_)})
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttons->addWidget(send_, 0, Qt::AlignVCenter);
    buttons->addWidget(mail_, 0, Qt::AlignVCenter);
    buttons->addWidget(newMessage_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);

    saved_ = new QPushButton(this);
    saved_->setMenu(new QMenu(saved_));
    auto* savedRow = new QHBoxLayout;
    savedRow->addWidget(saved_);
    savedRow->addStretch(1);
    column->addLayout(savedRow);

    privacy_ = text("Privacy notice", 11.5, QFont::Normal, false, this);
    privacy_->setColourRole([](const Theme& t) { return t.goldText; });
    privacy_->setCursor(Qt::PointingHandCursor);
    privacy_->installEventFilter(this);
    privacy_->setVisible(options_.privacyURL.starts_with("https://"));
    column->addWidget(privacy_);

    model_->setOnChange([this] { refresh(); });
    restyle();
    refresh();
}

FeedbackView::~FeedbackView() { model_->setOnChange(nullptr); }

void FeedbackView::refresh() {
    reading_ = true;
    const bool locked = model_->busy() || model_->submitted().has_value();
    form_->setEnabled(!locked);
    kind_->refresh();
    if (const auto message = q(model_->message()); message_->toPlainText() != message) {
        message_->setPlainText(message);
        message_->moveCursor(QTextCursor::End);
    }
    if (const auto email = q(model_->email()); email_->text() != email) email_->setText(email);
    diagnostics_->setChecked(model_->includeDiagnostics());
    if (const auto preview = q(model_->previewText()); preview_->toPlainText() != preview) {
        const int scrolled = preview_->verticalScrollBar()->value();
        preview_->setPlainText(preview);
        preview_->verticalScrollBar()->setValue(scrolled);
    }
    status_->setText(q(model_->status()));
    status_->setAccessibleName(status_->text());
    status_->setVisible(!model_->status().empty());
    send_->setEnabled(model_->canSend());
    mail_->setEnabled(model_->canEmail());
    newMessage_->setVisible(model_->submitted().has_value());
    newMessage_->setEnabled(!model_->busy());
    saved_->setVisible(!model_->pending().empty());
    saved_->setText(q(model_->savedMenuTitle()));
    auto* menu = saved_->menu();
    menu->clear();
    for (const auto& payload : model_->pending())
        menu->addAction(q(FeedbackModel::entryTitle(payload)), this, [this, payload] { model_->showSaved(payload); });
    reading_ = false;
}

bool FeedbackView::event(QEvent* event) {
    if (event->type() == Theme::changeEventType() || event->type() == QEvent::FontChange) restyle();
    return QWidget::event(event);
}

bool FeedbackView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == privacy_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && options_.openURL) {
        options_.openURL(options_.privacyURL);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FeedbackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).window);
}

void FeedbackView::restyle() {
    const Theme theme = Theme::of(this);
    const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
    message_->setFont(KitFonts::text(this, 13));
    email_->setFont(KitFonts::text(this, 13));
    preview_->setFont(KitFonts::mono(this, 11));
    message_->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; }")
                                .arg(css(theme.surface), css(theme.text), css(theme.hair)));
    email_->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 5px; "
                                  "padding: 3px 6px; }")
                              .arg(css(theme.surface), css(theme.text), css(theme.hairStrong)));
    preview_->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: none; }")
                                .arg(css(theme.surface2), css(theme.text)));
    saved_->setFont(KitFonts::text(this, 13));
}

}  // namespace vazadar
