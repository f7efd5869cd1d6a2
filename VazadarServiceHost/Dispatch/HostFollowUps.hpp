#pragma once
// What the host does after the core answered some methods: writes and revokes registration
// files (the client gets the file's path, never the secret), wakes the index work, removes
// discarded run folders below the run root, and drives the spawn driver.
#include <memory>

namespace vazadar {

class CoreDispatcher;
class RegistrationStore;

namespace HostFollowUps {

// Adds the follow-ups to `dispatcher`; the dispatcher's index work, run root and spawn driver
// are read when a reply arrives.
void install(CoreDispatcher& dispatcher, std::shared_ptr<const RegistrationStore> registrations);

}  // namespace HostFollowUps

}  // namespace vazadar
