#pragma once
// A button of the settings pages: primary (gold, dark bold label) or secondary (a control
// fill with a strong hair border), in the regular, large, small or mini size; secondary
// buttons can show selected or destructive. Disabled 0.45 opacity, pressed 0.75.
#include <QAbstractButton>

#include <string>

class QPainter;

namespace vazadar {

enum class SettingsButtonKind { primary, secondary };

struct SettingsButtonFlags {
    bool large = false;
    bool small = false;
    bool selected = false;
    bool mini = false;
    bool destructive = false;
};

class SettingsButton : public QAbstractButton {
public:
    using Flags = SettingsButtonFlags;
    struct Metrics {
        double height = 34;
        double cornerRadius = 9;
        double fontSize = 14;
        double sideInset = 16;
        bool operator==(const Metrics&) const = default;
    };

    SettingsButton(const QString& title, SettingsButtonKind kind, Flags flags = {}, QWidget* parent = nullptr);

    static Metrics metrics(SettingsButtonKind kind, const Flags& flags);
    void setFlags(Flags flags);
    // A symbol drawn before the title, the size of the title's text.
    void setSymbol(std::string symbol);
    const std::string& symbol() const { return symbol_; }
    const Flags& flags() const { return flags_; }
    SettingsButtonKind kind() const { return kind_; }
    double drawnOpacity() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void paintFace(QPainter& painter);
    QFont labelFont() const;

    SettingsButtonKind kind_;
    Flags flags_;
    std::string symbol_;
};

}  // namespace vazadar
