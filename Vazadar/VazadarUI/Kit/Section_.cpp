#include "Vazadar/VazadarUI/Kit/Section_.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/SectionHeading.hpp"

namespace vazadar {

Section_::Section_(const QString& title, std::optional<QString> trailing, QWidget* content, QWidget* parent)
    : QWidget(parent), heading_(new SectionHeading(title, std::move(trailing), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(4, 0, 4, 0);
    headingRow->addWidget(heading_);
    column->addLayout(headingRow);
    if (content) column->addWidget(content);
}

}  // namespace vazadar
