#include "Vazadar/VazadarUI/Acknowledgements/AcknowledgementsView.hpp"

#include <QEvent>
#include <QFile>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/DetailTiles/AppFontRegistry.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "VazadarRender/RenderResources.hpp"

namespace vazadar {

namespace {

constexpr const char* noticesName = "THIRD-PARTY-NOTICES.txt";

// The whole file when it reads as UTF-8; none otherwise.
std::optional<std::string> utf8File(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text.toStdString();
}

}  // namespace

AcknowledgementsView::AcknowledgementsView(Sources sources, QWidget* parent)
    : QScrollArea(parent), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("AcknowledgementsView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("AcknowledgementsContent"));
    entries_ = new QVBoxLayout(content);
    entries_->setContentsMargins(20, 20, 20, 20);
    entries_->setSpacing(18);
    setWidget(content);
    // The window's colour reaches under the content.
    content->setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    reload();
}

AcknowledgementsView::Sources AcknowledgementsView::installed() {
    const auto where = ResourceLocations::process();
    Sources sources;
    for (const auto& folder : {where.mainResources.value_or(std::filesystem::path()), where.mainBundle}) {
        if (folder.empty()) continue;
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / noticesName, error)) {
            sources.noticesFile = folder / noticesName;
            break;
        }
    }
    sources.fontDirectories = AppFontRegistry::fontDirectories(where);
    return sources;
}

std::vector<AcknowledgementsView::Notice> AcknowledgementsView::notices(const Sources& sources) {
    std::vector<Notice> list;
    if (sources.noticesFile) {
        if (auto text = utf8File(*sources.noticesFile)) list.emplace_back("Third-party libraries", std::move(*text));
    }
    for (auto& notice : AppFontRegistry::fontNotices(sources.fontDirectories)) list.push_back(std::move(notice));
    if (list.empty())
        list.emplace_back("Notices", "The notices ship with Vazadar (share/vazadar).");
    return list;
}

void AcknowledgementsView::reload() {
    shown_ = notices(sources_);
    while (auto* item = entries_->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const auto& [title, text] : shown_) {
        auto* entry = new QWidget;
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(new KitText(QString::fromStdString(title), {13, QFont::DemiBold}, [](const Theme& t) { return t.text; }));
        auto* body = new KitText(QString::fromStdString(text), {10.5, QFont::Normal, true}, [](const Theme& t) { return t.dim; });
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(body);
        entries_->addWidget(entry, 0, Qt::AlignLeft);
    }
    entries_->addStretch(1);
}

bool AcknowledgementsView::event(QEvent* event) {
    if (event->type() == Theme::changeEventType() || event->type() == QEvent::Polish) recolour();
    return QScrollArea::event(event);
}

void AcknowledgementsView::recolour() {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Theme::of(this).window);
    colours.setColor(QPalette::Base, Theme::of(this).window);
    setPalette(colours);
}

void AcknowledgementsView::showEvent(QShowEvent* event) {
    reload();
    QScrollArea::showEvent(event);
}

}  // namespace vazadar
