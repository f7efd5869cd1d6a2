#pragma once
// The control pane of the services features: the connections button, the attention slot,
// one row per feature with its status and switch (and the question before switching off a
// feature with pending work), the buttons that open the features' windows, the usage
// counters, diagnostics and the advanced lines. Drawn from what its services client
// publishes, redrawn on every change; it polls the features while it is on screen.
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/Services/Features/FeatureRowModel.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeatureToggleDecision.hpp"
#include "Vazadar/VazadarUI/Services/Features/FeaturesUsageSection.hpp"
#include "Vazadar/VazadarUI/Services/Features/ServicesWindows.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

class QVBoxLayout;

namespace vazadar {

class ServicesClient;

class FeaturesPane : public QWidget {
public:
    struct Context {
        std::shared_ptr<ServicesClient> client;
        ServicesWindows::Context windows;
        FeaturesUsageSection::ChooseFile chooseFile;
        // Requests waiting for a person, per window kind; none: nothing waits.
        std::function<int(ServicesWindowKind)> badgeCount;
    };

    explicit FeaturesPane(Context context, QWidget* parent = nullptr);
    ~FeaturesPane() override;

    // The switch handler of one feature row.
    void toggle(const FeatureRowModel& row, bool on);
    // Runs the intents in order, each after the previous one answered; a "features.set_enabled"
    // is followed by a features refresh whether it worked or not.
    static void apply(std::vector<FeaturesIntent> intents, std::shared_ptr<ServicesClient> client,
                      std::function<void()> done = {});
    const std::optional<DisableConfirmation>& confirmation() const { return confirmation_; }
    // The badge text of a count: "" for none, the digits below 10, else "9+".
    static QString badgeText(int count);
    // Draws the pane afresh from the client.
    void render();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* header();
    QWidget* featuresSection(const std::vector<FeatureRowModel>& rows, const std::optional<std::string>& connectionText);
    QWidget* featureRow(const FeatureRowModel& row, QWidget* parent);
    QWidget* confirmationBlock(const DisableConfirmation& confirmation, QWidget* parent);
    QWidget* openSection();
    QWidget* diagnosticsSection(const std::vector<FeatureRowModel>& rows);
    QWidget* advancedSection(const std::vector<FeatureDiagnosticLine>& lines);
    void open(ServicesWindowKind kind);
    void choose(std::vector<FeaturesIntent> intents);
    void renderSoon();

    Context context_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    std::optional<DisableConfirmation> confirmation_;
    bool showAdvanced_ = false;
    std::map<ServicesFeature, bool> diagnosticsOpen_;
    QString saveProblem_;
    bool observing_ = false;
    bool renderQueued_ = false;
    ObserverID observer_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vazadar
