#pragma once
// A page's text block: title, body and the check lines under them.
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace vazadar {

class OnbText : public QWidget {
public:
    struct Check {
        QString text;
        std::optional<QString> mono;
        bool pending = false;
    };
    OnbText(const QString& title, const QString& body, const std::vector<Check>& checks, QWidget* parent = nullptr);

    // The title and body as the pages draw them; page 2 shares them.
    static QWidget* title(const QString& text);
    static QWidget* body(const QString& text);
};

}  // namespace vazadar
