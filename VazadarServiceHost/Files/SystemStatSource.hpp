#pragma once
// The stat source of the running system: lstat(2), stat(2) and realpath(3). ENOENT reads as
// missing, any other errno as failed.
#include "VazadarServiceHost/Files/StatSourcing.hpp"

namespace vazadar {

class SystemStatSource final : public StatSourcing {
public:
    StatOutcome lstat(const std::string& path) override;
    StatOutcome stat(const std::string& path) override;
    PathOutcome realpath(const std::string& path) override;
};

}  // namespace vazadar
