#include "VazadarSessions/Tracker/SessionTrackerFactory.hpp"

namespace vazadar::SessionTrackerFactory {

std::shared_ptr<SessionTracker> makeTracker() { return SessionTracker::create(SessionTrackerEnvironment::makeDefault()); }

}  // namespace vazadar::SessionTrackerFactory
