#pragma once
// A hint line of a settings page: a symbol and a wrapping text, both in the secondary text
// colour.
#include <QWidget>

#include <string>

namespace vazadar {

class KitText;
class SymbolView;

class SettingsHintRow : public QWidget {
public:
    SettingsHintRow(std::string symbol, const QString& text, QWidget* parent = nullptr);

    KitText* text() const { return text_; }

private:
    KitText* text_;
};

}  // namespace vazadar
