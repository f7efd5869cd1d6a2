#include "Vazadar/VazadarUI/Services/Features/DiagnosticLineView.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

DiagnosticLineView::DiagnosticLineView(const FeatureDiagnosticLine& line, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* label = new KitText(QString::fromStdString(line.label), {11.5}, [](const Theme& t) { return t.dim; }, this);
    label->setFixedWidth(120);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* value = new KitText(QString::fromStdString(line.value), {.points = 11, .mono = true},
                              [](const Theme& t) { return t.text; }, this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWraps(true);
    row->addWidget(label, 0, Qt::AlignTop);
    row->addWidget(value, 1, Qt::AlignTop);
}

QWidget* DiagnosticLineView::column(const std::vector<FeatureDiagnosticLine>& lines, int spacing, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    for (const auto& line : lines) stack->addWidget(new DiagnosticLineView(line, box));
    return box;
}

}  // namespace vazadar
