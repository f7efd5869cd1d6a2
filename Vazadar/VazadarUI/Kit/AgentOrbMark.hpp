#pragma once
// An agent's still orb at a given size: the image an orb source draws for the agent's palette
// and activity, else a plain disc in the activity's colour.
#include <QImage>
#include <QWidget>
#include <memory>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"

namespace vazadar {

// Draws still orb images; the popover's orb renderer answers this.
class OrbStillSource {
public:
    virtual ~OrbStillSource() = default;
    // A square image of `pixels` per side, or a null image when it cannot draw one.
    virtual QImage orbImage(const AgentDescriptor& agent, SessionActivity activity, int pixels) = 0;
};

class AgentOrbMark : public QWidget {
public:
    AgentOrbMark(AgentDescriptor agent, SessionActivity activity, double size, std::shared_ptr<OrbStillSource> source,
                 QWidget* parent = nullptr);

    SessionActivity activity() const { return activity_; }
    void setActivity(SessionActivity activity);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AgentDescriptor agent_;
    SessionActivity activity_;
    double size_;
    std::shared_ptr<OrbStillSource> source_;
};

}  // namespace vazadar
