#include <gtest/gtest.h>

#include <cmath>

#include "VazadarContracts/Palette/OKLab.hpp"

namespace vazadar {
namespace {

TEST(OKLabTest, LinearisationEnds) {
    EXPECT_EQ(OKLab::srgbToLinear(0x000000), (LinearRGB{0, 0, 0}));
    EXPECT_EQ(OKLab::srgbToLinear(0xFFFFFF), (LinearRGB{1, 1, 1}));
    // Channel order: red in bits 16...23.
    EXPECT_EQ(OKLab::srgbToLinear(0xFF0000), (LinearRGB{1, 0, 0}));
    EXPECT_EQ(OKLab::srgbToLinear(0x0000FF), (LinearRGB{0, 0, 1}));
}

TEST(OKLabTest, RelativeLuminanceToTheLastDigit) {
    EXPECT_EQ(OKLab::relativeLuminance(0xFFFDF9), 0.9835011255503824);
    EXPECT_EQ(OKLab::relativeLuminance(0xFFFFFF), 1.0);
    EXPECT_EQ(OKLab::contrastRatio(1.0, 0.0), 21.0);
    EXPECT_EQ(OKLab::contrastRatio(0.0, 1.0), 21.0);
}

TEST(OKLabTest, PublishedMatricesGiveKnownValues) {
    // White is L 1, a 0, b 0 to the precision of the published coefficients.
    auto white = OKLab::oklab(0xFFFFFF);
    EXPECT_NEAR(white.L, 1.0, 1e-7);
    EXPECT_NEAR(white.a, 0.0, 1e-7);
    EXPECT_NEAR(white.b, 0.0, 1e-7);
    // Ottosson's published sRGB red and blue.
    auto red = OKLab::oklab(0xFF0000);
    EXPECT_NEAR(red.L, 0.627955, 1e-5);
    EXPECT_NEAR(red.a, 0.224863, 1e-5);
    EXPECT_NEAR(red.b, 0.125846, 1e-5);
    auto blue = OKLab::oklab(0x0000FF);
    EXPECT_NEAR(blue.L, 0.452014, 1e-5);
    EXPECT_NEAR(blue.a, -0.032457, 1e-5);
    EXPECT_NEAR(blue.b, -0.311528, 1e-5);

    auto terracotta = OKLab::oklch(0xC8352B);
    EXPECT_NEAR(terracotta.h, 28.6, 0.05);
    EXPECT_NEAR(terracotta.C, 0.1855, 0.0005);
}

TEST(OKLabTest, RoundTripThroughOKLCH) {
    for (uint32_t colour : {0x0B0908u, 0xF0C46Au, 0xC8352Bu, 0x22C55Eu, 0x123456u, 0xFFFDF9u, 0x808080u}) {
        const LCHColour lch = OKLab::oklch(colour);
        EXPECT_EQ(OKLab::oklchToColour(lch.L, lch.C, lch.h), colour) << std::hex << colour;
    }
}

TEST(OKLabTest, MaxInGamutChroma) {
    // In gamut: the requested chroma itself.
    EXPECT_EQ(OKLab::maxInGamutChroma(0.7, 0.05, 80), 0.05);
    for (double hue = 0; hue < 360; hue += 15) EXPECT_EQ(OKLab::maxInGamutChroma(0.5, 0, hue), 0.0) << hue;
    // Out of gamut: reduced, in gamut, and within bisection precision of the edge.
    const double c = OKLab::maxInGamutChroma(0.9, 0.4, 264);
    EXPECT_LT(c, 0.4);
    EXPECT_TRUE(OKLab::inGamut(OKLab::oklchToLinear(0.9, c, 264)));
    EXPECT_FALSE(OKLab::inGamut(OKLab::oklchToLinear(0.9, c + 0.4 / (1 << 29), 264)));
}

TEST(OKLabTest, ByteEncodingClampsAndRounds) {
    EXPECT_EQ(OKLab::linearToSRGBByte(-0.2), 0);
    EXPECT_EQ(OKLab::linearToSRGBByte(1.3), 255);
    EXPECT_EQ(OKLab::linearToSRGBByte(0), 0);
    EXPECT_EQ(OKLab::linearToSRGBByte(1), 255);
    EXPECT_EQ(OKLab::linearToSRGBByte(std::nan("")), 0);
    for (uint32_t byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(OKLab::linearToSRGBByte(OKLab::srgbToLinear(byte).b), byte);
    }
}

TEST(OKLabTest, SignedHueDistance) {
    struct Case {
        double from, to, expected;
    };
    for (const auto& c : {Case{30.9, 30.9, 0}, Case{0, 30.9, 30.9}, Case{350, 30.9, 40.9}, Case{79.85, 30.9, -48.95},
                          Case{0, 180, -180}, Case{10, 370, 0}}) {
        EXPECT_NEAR(OKLab::signedHueDistance(c.from, c.to), c.expected, 1e-9) << c.from << " -> " << c.to;
    }
}

TEST(OKLabTest, DeficiencySimulation) {
    EXPECT_EQ(OKLab::deltaE(0x336699, 0x336699), 0);
    EXPECT_NEAR(OKLab::deltaE(0x000000, 0xFFFFFF), 100, 1e-5);
    // Red and green, far apart for normal vision, come much closer for red-green deficiencies.
    const double normal = OKLab::deltaE(0xD03030, 0x30A030);
    EXPECT_LT(OKLab::cvdDeltaE(0xD03030, 0x30A030, ColourDeficiency::deuteranomaly), normal / 2);
    EXPECT_LT(OKLab::cvdDeltaE(0xD03030, 0x30A030, ColourDeficiency::protanomaly), normal * 0.7);
    // Pinned against an independent evaluation of the full published matrix.
    EXPECT_NEAR(OKLab::cvdDeltaE(0xD03030, 0x30A030, ColourDeficiency::protanomaly), 20.388756722363468, 1e-9);
    const LabColour protanRed = OKLab::cvdSimulatedOKLab(0xD03030, OKLab::protanomalyMatrix());
    EXPECT_NEAR(protanRed.L, 0.4602844098586831, 1e-12);
    EXPECT_NEAR(protanRed.a, -0.00791560932378052, 1e-12);
    EXPECT_NEAR(protanRed.b, 0.06148053723880126, 1e-12);
    EXPECT_NEAR(OKLab::cvdDeltaE(0x2060C0, 0xE0A020, ColourDeficiency::deuteranomaly), 41.24505520990349, 1e-9);
    // The rows sum to 1: greys are unchanged.
    for (const Matrix3* m : {&OKLab::deuteranomalyMatrix(), &OKLab::protanomalyMatrix()}) {
        for (const auto& row : *m) EXPECT_NEAR(row[0] + row[1] + row[2], 1.0, 1e-5);
        auto grey = OKLab::cvdSimulatedOKLab(0x808080, *m);
        auto plain = OKLab::oklab(0x808080);
        EXPECT_NEAR(grey.L, plain.L, 1e-5);
    }
}

}  // namespace
}  // namespace vazadar
