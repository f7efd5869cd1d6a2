#pragma once
// A titled block of a page: its heading (inset 4 on both sides) and then its content, 10
// apart.
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vazadar {

class SectionHeading;

class Section_ : public QWidget {
public:
    Section_(const QString& title, std::optional<QString> trailing, QWidget* content, QWidget* parent = nullptr);

    SectionHeading* heading() const { return heading_; }

private:
    SectionHeading* heading_;
};

}  // namespace vazadar
