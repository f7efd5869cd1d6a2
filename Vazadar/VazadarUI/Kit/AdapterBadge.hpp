#pragma once
// An agent's badge: its glyph (symbol, else monogram) and short name on a capsule 15 high,
// in the palette's thinking tag colour over a tint of its thinking glow. Named by the
// agent's display name for accessibility.
#include <QWidget>

#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"

namespace vazadar {

class AdapterBadge : public QWidget {
public:
    // With the palette of the descriptor's own spec.
    explicit AdapterBadge(const AgentDescriptor& agent, QWidget* parent = nullptr);
    AdapterBadge(const AgentDescriptor& agent, const OrbPalette& palette, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Whether the glyph is drawn as the symbol image (else the monogram).
    bool showsSymbol() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double glyphWidth() const;

    AgentDescriptor agent_;
    OrbPalette palette_;
};

}  // namespace vazadar
