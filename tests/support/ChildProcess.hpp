#pragma once
// A child process started with exactly the given arguments and environment, in a process
// group of its own; the group is killed and the child reaped when the value goes.
#include <string>
#include <vector>

namespace vazadar::testing {

class ChildProcess {
public:
    ChildProcess(const std::string& executable, std::vector<std::string> arguments, std::vector<std::string> environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // -1 when the spawn failed.
    int pid() const { return pid_; }
    // Kills the child's group and waits for the child, so its process record is gone afterwards.
    void kill();

private:
    int pid_ = -1;
};

}  // namespace vazadar::testing
