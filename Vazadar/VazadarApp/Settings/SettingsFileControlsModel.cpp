#include "Vazadar/VazadarApp/Settings/SettingsFileControlsModel.hpp"

#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace {

std::string joined(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& key : keys) out += (out.empty() ? "" : ", ") + key;
    return out;
}

}  // namespace

SettingsFileControlsModel::SettingsFileControlsModel(std::shared_ptr<SettingsFileHost> host) : host_(std::move(host)) {
    hostObserver_ = host_->addChangeObserver([this] { observers_.notify(); });
}

SettingsFileControlsModel::~SettingsFileControlsModel() { host_->removeChangeObserver(hostObserver_); }

void SettingsFileControlsModel::finishExport(const std::optional<std::filesystem::path>& file) {
    if (!file) return;
    auto bytes = host_->captureSettingsSnapshot().encoded();
    if (!bytes) return setStatus("Could not export settings: " + std::string(description(bytes.error())));
    // A document for the user, readable like any file they save.
    if (auto written = writeFileAtomically(*file, *bytes, WriteOptions{0644, true}); !written)
        return setStatus("Could not export settings: " + written.error().message);
    setStatus("Settings exported.");
}

void SettingsFileControlsModel::finishImport(const std::optional<std::filesystem::path>& file) {
    if (!file) return;
    auto bytes = readRegularFileHead(*file, importReadLimit);
    if (!bytes) return setStatus("Could not import settings: " + bytes.error().message);
    auto document = SettingsDocument::read(*bytes);
    if (!document) return setStatus("Could not import settings: " + std::string(description(document.error())));
    pending_ = PendingImport{randomUUIDText(), std::move(*document)};
    observers_.notify();
}

SettingsDocument::Validated SettingsFileControlsModel::preview(const std::set<SettingsCategory>& categories) const {
    if (!pending_) return {};
    return host_->importPlan(pending_->document, categories);
}

void SettingsFileControlsModel::applyImport(const std::set<SettingsCategory>& categories) {
    if (!pending_) return;
    auto document = std::move(pending_->document);
    pending_.reset();
    auto result = host_->importSettings(document, categories);
    if (!result) return setStatus("Could not import settings: " + result.error());
    std::string status = result->changedKeys.empty()
                             ? std::string("No settings changed.")
                             : "Imported " + std::to_string(result->changedKeys.size()) + " settings.";
    if (!result->rejectedKeys.empty()) status += " Ignored invalid values: " + joined(result->rejectedKeys) + ".";
    setStatus(std::move(status));
}

void SettingsFileControlsModel::cancelImport() {
    if (!pending_) return;
    pending_.reset();
    observers_.notify();
}

void SettingsFileControlsModel::undoImport() {
    if (auto undone = host_->undoSettingsImport(); !undone)
        return setStatus("Could not undo the import: " + undone.error());
    setStatus("Import undone.");
}

std::string SettingsFileControlsModel::importSummary(size_t changes, size_t invalid) {
    std::string text = changes == 1 ? std::string("1 setting will change")
                                    : std::to_string(changes) + " settings will change";
    if (invalid == 0) return text + ".";
    return text + "; " + std::to_string(invalid) + " invalid " + (invalid == 1 ? "value" : "values") + " will be ignored.";
}

void SettingsFileControlsModel::setStatus(std::string status) {
    status_ = std::move(status);
    observers_.notify();
}

}  // namespace vazadar
