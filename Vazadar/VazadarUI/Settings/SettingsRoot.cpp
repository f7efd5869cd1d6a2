#include "Vazadar/VazadarUI/Settings/SettingsRoot.hpp"

#include <QPointer>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsShell.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsTabContent.hpp"

namespace vazadar {

namespace {
constexpr const char* typefaceKey = "vazadarTypefaceDesktopMobile";
}  // namespace

SettingsRoot::SettingsRoot(Environment environment, QWidget* parent)
    : QWidget(parent),
      env_(std::move(environment)),
      state_(std::make_unique<SettingsRootState>(env_.selection, env_.host)),
      shell_(new SettingsShell(env_.scrolls, env_.version,
                               [this](SettingsTab tab) { state_->selection().setTab(tab); }, this)),
      shownTab_(env_.selection->tab()),
      shownPage_(state_->page()),
      shownRequest_(env_.selection->deviceFocusRequestID()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell_);
    retheme();
    shell_->setTabs(state_->sidebarTabs(), shownTab_);
    shell_->setPage(shownTab_, SettingsTabContent::make(shownPage_, content()));
    stateObserver_ = state_->addObserver([this] { follow(); });
    // The typeface and the desktop's scheme are read again after the application changed.
    hostObserver_ = env_.host->addChangeObserver([this] { retheme(); });
    if (env_.defaults) {
        QPointer<SettingsRoot> self(this);
        defaultsObserver_ = env_.defaults->addObserver([self](const std::string& key) {
            if (key != typefaceKey) return;
            QMetaObject::invokeMethod(self.data(), [self] {
                if (self) self->retheme();
            }, Qt::QueuedConnection);
        });
    }
}

SettingsRoot::~SettingsRoot() {
    state_->removeObserver(stateObserver_);
    env_.host->removeChangeObserver(hostObserver_);
    if (env_.defaults) env_.defaults->removeObserver(defaultsObserver_);
}

SettingsTabContent::Context SettingsRoot::content() const {
    return {env_.controller, env_.host,         env_.defaults,     env_.still,
            env_.selection,  env_.showWelcome,   env_.orbs,         env_.openFeedback,
            env_.reportBug,  env_.showAcknowledgements, {}};
}

void SettingsRoot::retheme() {
    const bool dark = env_.prefersDark ? env_.prefersDark() : true;
    std::optional<std::string> typeface;
    if (env_.defaults) typeface = env_.defaults->string(typefaceKey);
    const Theme theme = Theme::system(dark, typeface);
    if (themed_ && theme == theme_) return;
    themed_ = true;
    theme_ = SystemThemed::apply(this, dark, typeface, env_.fonts);
}

void SettingsRoot::showEvent(QShowEvent* event) {
    retheme();
    QWidget::showEvent(event);
    shell_->scrollToDevice(env_.selection->tab(), env_.selection->deviceFocus());
}

void SettingsRoot::follow() {
    const auto& selection = *env_.selection;
    const SettingsTab tab = selection.tab();
    const SettingsPage page = state_->page();
    shell_->setTabs(state_->sidebarTabs(), tab);
    const bool tabChanged = tab != shownTab_;
    if (tabChanged || page != shownPage_) {
        shownTab_ = tab;
        shownPage_ = page;
        shell_->setPage(tab, SettingsTabContent::make(page, content()));
    }
    const bool requested = selection.deviceFocusRequestID() != shownRequest_;
    shownRequest_ = selection.deviceFocusRequestID();
    if ((tabChanged || requested) && isVisible()) shell_->scrollToDevice(tab, selection.deviceFocus());
}

}  // namespace vazadar
