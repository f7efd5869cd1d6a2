#pragma once
// Asked by the services server's drain to let pending work finish before connections close.
namespace vazadar {

class ServicesDrainDelegate {
public:
    virtual ~ServicesDrainDelegate() = default;
    // Returns when the pending work has finished; the server waits for it a bounded time.
    virtual void drain() = 0;
};

}  // namespace vazadar
