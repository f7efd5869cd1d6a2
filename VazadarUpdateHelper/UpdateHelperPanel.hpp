#pragma once
// The update helper's Qt surface: a small always-on-top panel that does not take the focus,
// the failure alert (logged instead when Qt runs without a display) and the event pumps.
#include <memory>
#include <string>

#include "VazadarUpdates/Helper/UpdateHelperSurface.hpp"

namespace vazadar {

class UpdateHelperWindow;

class UpdateHelperPanel final : public UpdateHelperSurface {
public:
    UpdateHelperPanel();
    ~UpdateHelperPanel() override;

    void showPanel(const std::string& heading) override;
    void hidePanel() override;
    void pump(double seconds) override;
    void showRestartingLabel() override;
    void showFailureAlert(const std::string& title, const std::string& text) override;

private:
    std::unique_ptr<UpdateHelperWindow> panel_;
};

}  // namespace vazadar
