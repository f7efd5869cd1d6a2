#pragma once
// The Acknowledgements window's content: the licence notices of the libraries and typefaces the
// application ships, one entry each, read again whenever the window is shown.
#include <QScrollArea>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace vazadar {

class AcknowledgementsView final : public QScrollArea {
public:
    using Notice = std::pair<std::string, std::string>;
    struct Sources {
        // The generated notices of the linked libraries.
        std::optional<std::filesystem::path> noticesFile;
        std::vector<std::filesystem::path> fontDirectories;
    };

    explicit AcknowledgementsView(Sources sources, QWidget* parent = nullptr);

    // Where the running program finds the notices file and its font folders.
    static Sources installed();
    // The libraries' notices, then each font folder's text files; a fallback when there are none.
    static std::vector<Notice> notices(const Sources& sources);

    // Reads the notices again and shows them.
    void reload();
    const std::vector<Notice>& shown() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void recolour();

    Sources sources_;
    std::vector<Notice> shown_;
    QVBoxLayout* entries_;
};

}  // namespace vazadar
