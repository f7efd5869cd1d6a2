#pragma once
// While a value lives, OpenSSL's RAND_bytes fails (returns `status`), so tests can show that a
// failing generator is reported and never replaced by another source.
namespace vazadar::testing {

class FailingSecureRandom {
public:
    explicit FailingSecureRandom(int status = 0);
    ~FailingSecureRandom();
    FailingSecureRandom(const FailingSecureRandom&) = delete;
    FailingSecureRandom& operator=(const FailingSecureRandom&) = delete;

    // How often RAND_bytes was asked since this value was made.
    int calls() const;

private:
    const void* previous_;
};

}  // namespace vazadar::testing
