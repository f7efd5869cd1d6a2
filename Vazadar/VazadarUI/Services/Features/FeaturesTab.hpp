#pragma once
// The Features tab: the Features pane over a services client of its own for as long as the
// tab exists.
#include <QWidget>

#include <memory>

#include "Vazadar/VazadarUI/Services/Features/FeaturesPane.hpp"

namespace vazadar {

class FeaturesTab : public QWidget {
public:
    FeaturesTab(FeaturesPane::Context context, QWidget* parent = nullptr);
    FeaturesPane* pane() const { return pane_; }
    const std::shared_ptr<ServicesClient>& client() const { return client_; }

private:
    std::shared_ptr<ServicesClient> client_;
    FeaturesPane* pane_;
};

}  // namespace vazadar
