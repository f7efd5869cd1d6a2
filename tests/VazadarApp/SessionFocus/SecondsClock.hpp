#pragma once
// A seconds clock the test moves by hand, for focus budgets; safe from any thread.
#include <atomic>
#include <functional>

namespace vazadar::testing {

class SecondsClock {
public:
    double now() const { return value_.load(); }
    void advance(double seconds) { value_.store(value_.load() + seconds); }
    std::function<double()> reader() const {
        return [this] { return now(); };
    }

private:
    std::atomic<double> value_{1000.0};
};

}  // namespace vazadar::testing
