// The legacy RAND_METHOD hook is the one way to make RAND_bytes fail on purpose.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "tests/support/FailingSecureRandom.hpp"

#include <openssl/rand.h>

#include <atomic>

namespace vazadar::testing {

namespace {

std::atomic<int> failingStatus{0};
std::atomic<int> callCount{0};

int failBytes(unsigned char*, int) {
    ++callCount;
    return failingStatus.load();
}

int notSeeded() { return 0; }

const RAND_METHOD failingMethod = {nullptr, failBytes, nullptr, nullptr, failBytes, notSeeded};

}  // namespace

FailingSecureRandom::FailingSecureRandom(int status) : previous_(RAND_get_rand_method()) {
    failingStatus = status;
    callCount = 0;
    RAND_set_rand_method(&failingMethod);
}

FailingSecureRandom::~FailingSecureRandom() { RAND_set_rand_method(static_cast<const RAND_METHOD*>(previous_)); }

int FailingSecureRandom::calls() const { return callCount.load(); }

}  // namespace vazadar::testing
