#pragma once
// A release message in at most three lines, leading-aligned, the last one cut at the tail with
// "…" when the message goes on. Shown as plain text.
#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace vazadar {

class WhatsNewMessageText : public QWidget {
public:
    static constexpr int maxLines = 3;

    explicit WhatsNewMessageText(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    // The text colour; the theme's dim colour by default.
    void setInk(std::optional<QColor> ink) { ink_ = std::move(ink); update(); }

    // The lines drawn at the current width.
    const QStringList& shownLines() const { return lines_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList layoutLines(int width) const;

    QString message_;
    QStringList lines_;
    std::optional<QColor> ink_;
};

}  // namespace vazadar
