#pragma once
// The two-column frame every onboarding page sits in: the picture on the left, the step header,
// the page's text and the button row on the right. Always dark.
#include <QWidget>
#include <functional>
#include <optional>

namespace vazadar {

class ConsoleButton;

class OnboardingFrame : public QWidget {
public:
    struct Page {
        int step = 1;
        QString primary;
        std::optional<QString> secondary;
        std::function<void()> primaryAction;
        std::function<void()> secondaryAction;
        bool primaryDisabled = false;
        bool secondaryCancels = true;
        // Terra on the last page, gold before.
        bool terraAccent = false;
    };

    static constexpr int pictureWidth = 320;
    static constexpr int textWidth = 360;
    static constexpr int width = pictureWidth + 1 + textWidth;

    // Takes `visual` and `content` as children.
    OnboardingFrame(Page page, QWidget* visual, QWidget* content, std::optional<double> maxHeight,
                    QWidget* parent = nullptr);

    // min(max(maxHeight or infinity, 320), 600 on page 2 and 440 elsewhere).
    static int frameHeight(int step, std::optional<double> maxHeight);

    ConsoleButton* primaryButton() const { return primary_; }
    ConsoleButton* secondaryButton() const { return secondary_; }

protected:
    // Return presses the primary button; Escape the secondary one when it cancels.
    void keyPressEvent(class QKeyEvent* event) override;

private:
    Page page_;
    ConsoleButton* primary_ = nullptr;
    ConsoleButton* secondary_ = nullptr;
};

}  // namespace vazadar
