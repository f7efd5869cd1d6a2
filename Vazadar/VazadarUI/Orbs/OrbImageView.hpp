#pragma once
// One orb drawn from an orb image provider: a widget whose picture is the newest bitmap made
// for its state at its width in device pixels. It asks only while effectively visible (shown,
// with a non-empty visible region), one bitmap at a time.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "Vazadar/VazadarApp/DetailTiles/OrbImageState.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"

namespace vazadar {

class OrbImageProvider;

class OrbImageView final : public QWidget {
public:
    // Widths beyond this many device pixels draw at this size.
    static constexpr int64_t maxPixels = 1024;

    explicit OrbImageView(OrbImageProvider* provider, QWidget* parent = nullptr);
    ~OrbImageView() override;

    // The default orb: frosted Claude Code, no activity, 68 pixels, following reduce motion.
    static OrbImageState defaultState();

    void setState(const OrbImageState& state);
    void setStill(bool still);
    void setUsesFixedRasterSize(bool fixed);
    const OrbImageState& state() const { return state_; }

    bool isEffectivelyVisible() const;
    OrbImageState renderState() const;
    bool isAnimating() const;
    void requestImage(bool fromPad, bool force, double time);
    void applyImage(const PadImageRef& image, const OrbImageState& state, double time);

    const QImage& shownImage() const { return shown_; }
    int64_t appliedCount() const { return applied_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshProvider();

    QPointer<OrbImageProvider> provider_;
    OrbImageState state_ = defaultState();
    bool still_ = false;
    bool usesFixedRasterSize_ = false;
    std::optional<OrbImageState> drawnState_;
    std::optional<double> drawnAt_;
    bool requestPending_ = false;
    QImage shown_;
    int64_t applied_ = 0;
};

}  // namespace vazadar
