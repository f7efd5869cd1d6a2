// The Features tab, over a client that holds answers like the helper's (no helper runs), and
// each services window at its default size.
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"
#include "Vazadar/VazadarApp/Services/Features/ServicesWindowRegistry.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"
#include "Vazadar/VazadarUI/Services/Features/FeaturesTab.hpp"
#include "Vazadar/VazadarUI/Services/Features/ServicesWindows.hpp"
#include "Vazadar/VazadarUI/Tasks/QtMainQueue.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

namespace {

std::shared_ptr<ServicesClient> answeredClient() {
    auto client = ServicesClient::make(std::make_shared<QtMainQueue>(), nullptr);
    auto features = JSONValue::decode(R"({"features":[
        {"feature_key":"shared_memory","toggle":true,"effective":true,"reason":"ok","health":"ok",
         "accepted_work":{"running":0,"queued":0,"deliveries":0,"indexing":1}},
        {"feature_key":"crosstalk","toggle":false,"effective":false,"reason":"toggle_off","health":"ok"},
        {"feature_key":"spawn","toggle":true,"effective":false,"reason":"provider_unavailable","health":"ok",
         "accepted_work":{"running":1,"queued":2,"deliveries":0,"indexing":0}}]})");
    client->setFeatures(FeaturesProjection::decode(*features));
    auto preview = JSONValue::decode(R"({"purpose":"Shows how the services features are used on this computer.",
        "recipient":"Nobody: the file stays where you save it.","retention":"Counts of the last 30 days.",
        "participating":true,"preview_hash":"h",
        "fields":[{"name":"day","meaning":"UTC calendar day"},{"name":"feature","meaning":"shared_memory, crosstalk or spawn"},
                  {"name":"event","meaning":"enabled, disabled or tool_calls"},{"name":"count","meaning":"how many times"}]})");
    client->setExportPreview(ExportPreviewProjection::decode(*preview));
    return client;
}

std::unique_ptr<QWidget> featuresTab(const WindowShotContext& context, bool dark, bool asking) {
    auto root = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(root.get());
    layout->setContentsMargins(24, 24, 24, 24);
    FeaturesPane::Context pane;
    pane.client = answeredClient();
    pane.windows.registry = std::make_shared<ServicesWindowRegistry>();
    auto* tab = new FeaturesTab(std::move(pane));
    layout->addWidget(tab);
    SystemThemed::apply(root.get(), dark, std::nullopt, context.fonts);
    if (context.fonts) AppFonts::install(root.get(), context.fonts);
    if (asking) {
        FeatureRowModel spawn;
        spawn.feature = ServicesFeature::spawn;
        spawn.toggleOn = true;
        tab->pane()->toggle(spawn, false);
    }
    return root;
}

}  // namespace

std::vector<WindowShot> servicesShots() {
    std::vector<WindowShot> shots;
    for (bool dark : {true, false}) {
        shots.push_back({std::string("features-tab-") + (dark ? "dark" : "light"), QSize(760, 1400),
                         [dark](const WindowShotContext& context) { return featuresTab(context, dark, false); }});
    }
    shots.push_back({"features-tab-confirm", QSize(760, 1500),
                     [](const WindowShotContext& context) { return featuresTab(context, true, true); }});
    for (auto kind : allServicesWindowKinds) {
        shots.push_back({"services-window-" + std::string(toString(kind)),
                         QSize(ServicesWindows::defaultWidth, ServicesWindows::defaultHeight),
                         [kind](const WindowShotContext&) { return ServicesWindows::makeWindow(kind, {}); }});
    }
    return shots;
}

}  // namespace vazadar
