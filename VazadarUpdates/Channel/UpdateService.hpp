#pragma once
// The maker's web service the updater talks to: its host name (a setting, by default the
// website's host) and the addresses built from it. Settled on first read, constant afterwards.
#include <string>

namespace vazadar {

class UpdateService {
public:
    UpdateService() = delete;

    // Start-up only: sets the host before anything reads it. False once it has been read.
    static bool useHost(std::string host);
    // The lower-case host name.
    static const std::string& host();
    // The host followed by "/download", without a scheme.
    static const std::string& downloadPage();
};

}  // namespace vazadar
