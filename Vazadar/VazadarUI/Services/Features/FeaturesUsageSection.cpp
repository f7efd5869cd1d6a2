#include "Vazadar/VazadarUI/Services/Features/FeaturesUsageSection.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"
#include "Vazadar/VazadarApp/Services/Features/ExportPreviewModel.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Services/Features/DiagnosticLineView.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace {

KitText* dimText(const QString& text, QWidget* parent) {
    auto* label = new KitText(text, {11.5}, [](const Theme& t) { return t.dim; }, parent);
    label->setWraps(true);
    return label;
}

}  // namespace

FeaturesUsageSection::FeaturesUsageSection(std::shared_ptr<ServicesClient> client, ChooseFile chooseFile,
                                           QString saveProblem, std::function<void(QString)> reportSaveProblem,
                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName("FeaturesUsageSection");
    const auto model = ExportPreviewModel::make(client->exportPreview());
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto* card = new Card(0, this);
    auto* row = new Row("Count feature usage on this computer",
                        QString("Local counters only. Turning this off stops counting; the features stay on."), card);
    auto* counting = new GoldSwitch("Count feature usage", model && model->participating, row);
    counting->setObjectName("CountFeatureUsage");
    connect(counting, &QAbstractButton::clicked, this, [client, counting, shown = model && model->participating](bool on) {
        // The switch follows the next preview, not the click.
        counting->setChecked(shown);
        client->setParticipation(on);
    });
    row->addTrailing(counting);
    card->add(row);
    if (model) {
        card->add(new Hairline(14, card));
        auto* block = new QWidget(card);
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(14, 14, 14, 14);
        lines->setSpacing(4);
        lines->addWidget(DiagnosticLineView::column(model->lines, 4, block));
        auto* intro = dimText("The export contains exactly these fields:", block);
        intro->setContentsMargins(0, 4, 0, 0);
        lines->addWidget(intro);
        lines->addWidget(DiagnosticLineView::column(model->fields, 4, block));
        auto* note = dimText(QString::fromStdString(model->note), block);
        note->setContentsMargins(0, 4, 0, 0);
        lines->addWidget(note);
        card->add(block);
    }
    stack->addWidget(card);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* preview = new SettingsButton("Preview export", SettingsButtonKind::secondary, {.large = true}, this);
    preview->setObjectName("PreviewExport");
    connect(preview, &QAbstractButton::clicked, this, [client] { client->previewExport(); });
    buttons->addWidget(preview);
    if (model) {
        auto* saveButton = new SettingsButton(QString::fromUtf8("Save export\u2026"), SettingsButtonKind::secondary,
                                              {.large = true}, this);
        saveButton->setObjectName("SaveExport");
        connect(saveButton, &QAbstractButton::clicked, this,
                [client, chooseFile, reportSaveProblem] { save(client, chooseFile, reportSaveProblem); });
        buttons->addWidget(saveButton);
    }
    buttons->addStretch(1);
    stack->addLayout(buttons);
    if (!saveProblem.isEmpty()) stack->addWidget(dimText(saveProblem, this));
}

void FeaturesUsageSection::save(const std::shared_ptr<ServicesClient>& client, const ChooseFile& chooseFile,
                                const std::function<void(QString)>& reportProblem) {
    // The preview as it is when the button is pressed gives the fallback document.
    const auto model = ExportPreviewModel::make(client->exportPreview());
    client->exportUsage([chooseFile, reportProblem, fields = model ? model->fields : std::vector<FeatureDiagnosticLine>{}](
                            std::optional<std::string> text) {
        const QString proposed = text ? "vazadar-usage-export.jsonl" : "vazadar-usage-export.json";
        auto chosen = chooseFile ? chooseFile(proposed) : std::nullopt;
        if (!chosen) return;
        const std::string bytes = text ? *text : exportFallbackDocument(fields);
        auto written = writeFileAtomically(*chosen, bytes, {.mode = 0644});
        if (reportProblem)
            reportProblem(written ? QString()
                                  : QString::fromStdString("The export could not be saved to " + chosen->string() +
                                                           ". Nothing was written."));
    });
}

}  // namespace vazadar
