#pragma once
// The console windows' single-line field: no frame of the platform's, a well (dark) or
// surface (light) fill with a strong hair border, 26 high; Return calls `onSubmit`.
#include <QLineEdit>

#include <functional>

namespace vazadar {

class ConsoleField : public QLineEdit {
public:
    ConsoleField(const QString& placeholder, bool mono, std::function<void()> onSubmit = {}, QWidget* parent = nullptr);

    bool mono() const { return mono_; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    bool mono_;
};

}  // namespace vazadar
