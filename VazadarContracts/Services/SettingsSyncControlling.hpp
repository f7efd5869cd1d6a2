#pragma once
// Settings sync through the account service.
namespace vazadar {

class SettingsSyncControlling {
public:
    virtual ~SettingsSyncControlling();

    virtual void stop() = 0;
    virtual void refresh() = 0;
    // Loads the pending removal and revocation records, then refreshes.
    virtual void loadPendingState() = 0;
    virtual void applyAccountDefault(bool hasExplicitChoice) = 0;
};

}  // namespace vazadar
