#pragma once
// "Local usage export": the counting switch, the preview of what an export holds, and the
// save of the export to a file the user chooses. The section keeps no state of its own: it is
// drawn from the client's preview, and rebuilt with the pane.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace vazadar {

class ServicesClient;
class KitText;

class FeaturesUsageSection : public QWidget {
public:
    // The save panel: the proposed file name in, the chosen path out (none: cancelled).
    using ChooseFile = std::function<std::optional<std::filesystem::path>(const QString& proposedName)>;

    FeaturesUsageSection(std::shared_ptr<ServicesClient> client, ChooseFile chooseFile, QString saveProblem,
                         std::function<void(QString)> reportSaveProblem, QWidget* parent = nullptr);

    // Runs the save: the export text (or the fallback document), the chooser, the write.
    static void save(const std::shared_ptr<ServicesClient>& client, const ChooseFile& chooseFile,
                     const std::function<void(QString)>& reportProblem);
};

}  // namespace vazadar
