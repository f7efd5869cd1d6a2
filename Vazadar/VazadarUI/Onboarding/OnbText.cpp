#include "Vazadar/VazadarUI/Onboarding/OnbText.hpp"

#include "Vazadar/VazadarUI/Onboarding/OnbCheck.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

QWidget* OnbText::title(const QString& text) { return OnbCheck::label(text, KitFonts::text(22, QFont::DemiBold), Theme::dark().text, true); }

QWidget* OnbText::body(const QString& text) { return OnbCheck::label(text, KitFonts::text(13), Theme::dark().dim, true); }

OnbText::OnbText(const QString& titleText, const QString& bodyText, const std::vector<Check>& checks, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(title(titleText));
    column->addWidget(body(bodyText));
    if (!checks.empty()) {
        auto* list = new QVBoxLayout;
        list->setSpacing(9);
        list->setContentsMargins(0, 6, 0, 0);
        for (const auto& check : checks) list->addWidget(new OnbCheck(check.text, check.mono, check.pending));
        column->addLayout(list);
    }
}

}  // namespace vazadar
