#pragma once
// A settings row: a title and an optional caption on the leading side and the controls on
// the trailing side, side by side while the label keeps 220 points, else the controls 12
// below the label. Margins 20 at the sides and 16 above and below; at least 40 high.
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace vazadar {

class KitText;
class SettingsRowBox;

class Row : public QWidget {
public:
    Row(const QString& title, std::optional<QString> caption, QWidget* parent = nullptr);

    // Adds a control after the others (8 apart).
    void addTrailing(QWidget* control);
    KitText* title() const { return title_; }
    KitText* caption() const { return caption_; }
    bool sideBySide() const;
    QWidget* labelColumn() const { return labels_; }
    QWidget* controls() const { return controls_; }

private:
    KitText* title_;
    KitText* caption_ = nullptr;
    QWidget* labels_;
    QWidget* controls_;
    QHBoxLayout* controlRow_;
    SettingsRowBox* box_;
};

}  // namespace vazadar
