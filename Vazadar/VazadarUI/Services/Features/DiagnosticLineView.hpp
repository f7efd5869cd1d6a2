#pragma once
// One label and value line: the label dim in a column 120 wide, the value monospaced and
// selectable.
#include <QWidget>

#include "Vazadar/VazadarApp/Services/Features/FeatureDiagnosticLine.hpp"

namespace vazadar {

class DiagnosticLineView : public QWidget {
public:
    explicit DiagnosticLineView(const FeatureDiagnosticLine& line, QWidget* parent = nullptr);
    // A column of lines, `spacing` apart.
    static QWidget* column(const std::vector<FeatureDiagnosticLine>& lines, int spacing, QWidget* parent = nullptr);
};

}  // namespace vazadar
