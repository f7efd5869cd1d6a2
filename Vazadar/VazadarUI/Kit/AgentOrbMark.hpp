#pragma once
// An agent's still orb at a given size with its glyph badge over the bottom-trailing corner:
// the image an orb source draws for the agent's palette and activity, else a plain disc in the
// activity's colour. The badge reaches 0.1 × size past the orb, so the mark is that much larger.
#include <QImage>
#include <QPainter>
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
    // The badge's circle, in the mark's coordinates.
    QRectF badgeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintOrb(QPainter& painter);
    void paintBadge(QPainter& painter);

    AgentDescriptor agent_;
    SessionActivity activity_;
    double size_;
    std::shared_ptr<OrbStillSource> source_;
};

}  // namespace vazadar
