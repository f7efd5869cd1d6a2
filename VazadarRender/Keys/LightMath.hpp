#pragma once
// Per-pixel exponential and sine of the light field in forms the compiler vectorises
// (no library calls, no branches).
#include <algorithm>
#include <bit>
#include <cstdint>

// The per-pixel light loops are built twice, for AVX2 (without FMA, so results stay the same
// bits) and for the baseline, and the loader picks one for the processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VAZADAR_LIGHT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VAZADAR_LIGHT_LOOP
#endif

namespace vazadar::lightmath {

// e^x for x <= 0, within two float ulps (e^-87 and below come out as about 1.6e-38).
inline float expNonPositive(float x) {
    x = std::max(x, -87.0f);
    const float t = x * 1.44269504088896341f;
    const float k = (t + 12582912.0f) - 12582912.0f;  // nearest integer
    const float r = (x - k * 0.693359375f) - k * -2.12194440e-4f;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.0f;
    return p * std::bit_cast<float>((static_cast<int32_t>(k) + 127) << 23);
}

// sin x for |x| below 2^30, reduced and evaluated in double: the float result is sinf's.
inline float sine(float xf) {
    const double x = xf;
    const double k = (x * 0.63661977236758134 + 6755399441055744.0) - 6755399441055744.0;  // nearest quadrant
    const double r = (x - k * 1.57079632673412561417) - k * 6.07710050650619224932e-11;
    const double r2 = r * r;
    const double s =
        r + r * r2 *
                (-1.6666666666666666e-01 +
                 r2 * (8.3333333333333332e-03 +
                       r2 * (-1.9841269841269841e-04 + r2 * (2.7557319223985893e-06 + r2 * -2.5052108385441720e-08))));
    const double c =
        1.0 - 0.5 * r2 +
        r2 * r2 *
            (4.1666666666666664e-02 +
             r2 * (-1.3888888888888889e-03 + r2 * (2.4801587301587302e-05 + r2 * -2.7557319223985888e-07)));
    const int32_t q = static_cast<int32_t>(k) & 3;
    const double v = (q & 1) ? c : s;
    return static_cast<float>((q & 2) ? -v : v);
}

}  // namespace vazadar::lightmath
