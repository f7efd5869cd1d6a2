#pragma once
#include <memory>

#include "VazadarSessions/Tracker/SessionTracker.hpp"

namespace vazadar::SessionTrackerFactory {

// A stopped tracker with the application's default environment.
std::shared_ptr<SessionTracker> makeTracker();

}  // namespace vazadar::SessionTrackerFactory
