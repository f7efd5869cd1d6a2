#include "Vazadar/VazadarUI/Agents/AdapterAPIPageView.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Agents/AdapterAPIPageText.hpp"
#include "Vazadar/VazadarApp/Agents/AgentsModel.hpp"
#include "Vazadar/VazadarApp/Text/PopoverText.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsPageStyle.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/StatusRow.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

AdapterAPIPageView::AdapterAPIPageView(const AdapterAPIModel& api, AgentsActions actions, const Theme& theme, QWidget* parent)
    : QWidget(parent) {
    using S = AgentsPageStyle;
    setObjectName(QStringLiteral("AdapterAPIPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* header = new TintedPanel({14, theme.surface, theme.hair, 1});
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 14, 18, 14);
    headerRow->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(S::text("Adapter API", 22, [](const Theme& t) { return t.text; }, QFont::DemiBold));
    titles->addWidget(S::text("Protocol v1  \u00B7  preview", 12, [](const Theme& t) { return t.secondaryText(); },
                              QFont::Normal, true));
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    auto* docs = new SettingsButton(QStringLiteral("Docs and examples \u2197"), SettingsButtonKind::secondary, {.large = true});
    const auto page = AgentsModel::adaptersWebPage();
    docs->setEnabled(!page.empty());
    if (page.empty()) docs->setToolTip(QStringLiteral("No adapters web page is configured in this build."));
    QObject::connect(docs, &QAbstractButton::clicked, docs, [actions, page] { actions.openURL(page); });
    headerRow->addWidget(docs);
    column->addWidget(header);

    auto* access = new Card(0);
    auto* on = new Row(QStringLiteral("Let your own tools show sessions"),
                       QStringLiteral("Scripts and agents on this computer can put sessions on the keypad. Each new one "
                                      "asks you first."));
    toggle_ = new SettingsSwitch(QStringLiteral("Adapter API"), api.enabled);
    QObject::connect(toggle_, &QAbstractButton::toggled, toggle_, [actions](bool value) { actions.setAPIEnabled(value); });
    on->addTrailing(toggle_);
    access->add(on);
    access->add(new Hairline(0));
    status_ = new StatusRow(QStringLiteral("Discovery file"), S::q(PopoverText::abbreviatingWithTilde(api.discoveryPath)),
                            S::q(AdapterAPIPageText::statusWord(api)), AdapterAPIPageText::statusOK(api),
                            AdapterAPIPageText::statusNeutral(api));
    access->add(status_);
    access->add(new Hairline(0));
    auto* token = new Row(QStringLiteral("Token"),
                          QStringLiteral("Adapters read it from the discovery file. A new token ends every registration: "
                                         "each adapter must read the file again and register again."));
    regenerate_ = new SettingsButton(QStringLiteral("Regenerate token"), SettingsButtonKind::secondary, {.large = true});
    regenerate_->setEnabled(AdapterAPIPageText::regenerateEnabled(api));
    QObject::connect(regenerate_, &QAbstractButton::clicked, regenerate_, [actions] { actions.regenerateToken(); });
    token->addTrailing(regenerate_);
    access->add(token);
    column->addWidget(new Section_(QStringLiteral("Access"), std::nullopt, access));

    const auto example = AdapterAPIPageText::curlExample(api.discoveryPath);
    auto* tryIt = new Card(14);
    auto* code = S::text(example, 10, [](const Theme& t) { return t.dim; }, QFont::Normal, true, true);
    code->setObjectName(QStringLiteral("CurlExample"));
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tryIt->add(code);
    auto* under = new QHBoxLayout;
    under->setContentsMargins(0, 10, 0, 0);
    under->addWidget(S::text("The token goes to curl through a config, never on the command line. The example needs "
                             "bash and jq.",
                             11.5, [](const Theme& t) { return t.faint; }, QFont::Normal, false, true),
                     1);
    under->addSpacing(8);
    copy_ = new SettingsButton(QStringLiteral("Copy curl example"), SettingsButtonKind::secondary, {.large = true});
    QObject::connect(copy_, &QAbstractButton::clicked, copy_, [actions, example] { actions.copy(example); });
    under->addWidget(copy_);
    auto* underBox = new QWidget;
    underBox->setLayout(under);
    tryIt->add(underBox);
    column->addWidget(new Section_(QStringLiteral("Try it"), QStringLiteral("GET /info"), tryIt));
    column->addWidget(S::text("Build an adapter: the protocol is in docs/adapter-protocol, with reference adapters in "
                              "shell, Python and Node in adapters/examples.",
                              11.5, [](const Theme& t) { return t.faint; }, QFont::Normal, false, true));
    column->addStretch(1);
}

}  // namespace vazadar
