#pragma once

namespace vazadar {

// Whether background sessions are shown; applies to the running configuration only.
class BackgroundSessionFiltering {
public:
    virtual ~BackgroundSessionFiltering() = default;
    virtual void setShowsBackgroundSessions(bool shows) = 0;
};

}  // namespace vazadar
