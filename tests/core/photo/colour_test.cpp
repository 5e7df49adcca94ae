/*
 * Checks the colour maths against fixed numbers. CIEDE2000 is tested on published pairs in both
 * argument orders and against a lower bound from lightness alone over many generated pairs. Linear
 * RGB to Lab conversion is tested at the D65 white, black, mid grey and the sRGB primaries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/photo/colour.h"

namespace vt {
namespace {

// Pairs from the published CIEDE2000 test data (Sharma, Wu and Dalal, 2005)
// with their differences to four decimals: the hue's mean and difference
// rules across 0° and 360°, zero chroma on one side, very dark colours and
// large differences.
TEST(Ciede2000, PublishedTestPairs)
{
    struct Case {
        const char* name;
        Lab x, y;
        double dE;
    };
    const Case cases[] = {
        {"pair 1: blue, chroma change", {50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {"pair 4: blue, hue across a axis", {50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
        {"pair 7: one colour neutral", {50, 0, 0}, {50, -1, 2}, 2.3669},
        {"pair 8: the same swapped", {50, -1, 2}, {50, 0, 0}, 2.3669},
        {"pair 9: hues 180° apart, mean below", {50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
        {"pair 10: hues exactly 180° apart", {50, 2.49, -0.001}, {50, -2.49, 0.001}, 7.1792},
        {"pair 11: hues 180° apart, mean above", {50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {"pair 13: hue mean near 90°", {50, -0.001, 2.49}, {50, 0.0009, -2.49}, 4.8045},
        {"pair 17: large difference", {50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {"pair 19: large hue change", {50, 2.5, 0}, {56, -27, -3}, 31.9030},
        {"pair 21: just noticeable", {50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0000},
        {"pair 25: green", {60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {"pair 29: blue, the rotation term", {22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
        {"pair 31: near white", {90.8027, -2.0831, 1.441}, {91.1528, -1.6435, 0.0447}, 1.4441},
        {"pair 33: near black", {6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
        {"pair 34: nearer black", {2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    // Each pair is checked in both orders, so the difference must be symmetric; 5e-5 is half a
    // unit in the fourth decimal of the published values.
    for (const Case& c : cases) {
        EXPECT_NEAR(ciede2000(c.x, c.y), c.dE, 5e-5) << c.name;
        EXPECT_NEAR(ciede2000(c.y, c.x), c.dE, 5e-5) << c.name << " swapped";
    }
    // Identical colours must give exactly zero, not merely a small number.
    EXPECT_EQ(ciede2000({40, 10, -20}, {40, 10, -20}), 0);
}

TEST(Ciede2000, LightnessAloneBoundsTheDifferenceFromBelow)
{
    // The solver's search stops on this bound: it must hold for any pair,
    // also where the rotation term lowers the difference.
    for (int i = 0; i < 4000; ++i) {
        // The remainders give L in 0 to 100 and a and b in −80 to 80, so the 4000 pairs include
        // colours far outside sRGB.
        const double s = i * 0.618034;
        const Lab x{std::fmod(s * 37, 100), std::fmod(s * 53, 160) - 80, std::fmod(s * 71, 160) - 80};
        const Lab y{std::fmod(s * 41, 100), std::fmod(s * 59, 160) - 80, std::fmod(s * 67, 160) - 80};
        // The lightness gap divided by kMaxLightnessWeight must not exceed ΔE; 1e-9 leaves room
        // for rounding.
        ASSERT_GE(ciede2000(x, y) * kMaxLightnessWeight + 1e-9, std::abs(x.L - y.L)) << i;
    }
}

TEST(Lab, AnchorsOfTheD65White)
{
    struct Case {
        const char* name;
        Rgb linear;
        Lab lab;
    };
    // Each expected Lab value is given to four decimals, and the 2e-3 tolerance is wider than that
    // rounding.
    const Case cases[] = {
        {"white", {1, 1, 1}, {100, 0, 0}},
        {"black", {0, 0, 0}, {0, 0, 0}},
        {"mid grey (18 %)", {0.18, 0.18, 0.18}, {49.4961, 0, 0}},
        {"sRGB red", {1, 0, 0}, {53.2408, 80.0925, 67.2032}},
        {"sRGB green", {0, 1, 0}, {87.7347, -86.1827, 83.1793}},
        {"sRGB blue", {0, 0, 1}, {32.2970, 79.1875, -107.8602}},
    };
    for (const Case& c : cases) {
        const Lab lab = labFromLinear(c.linear);
        EXPECT_NEAR(lab.L, c.lab.L, 2e-3) << c.name;
        EXPECT_NEAR(lab.a, c.lab.a, 2e-3) << c.name;
        EXPECT_NEAR(lab.b, c.lab.b, 2e-3) << c.name;
    }
    // Linear white must give a luminance of exactly 1, within 1e-12.
    EXPECT_NEAR(luminance({1, 1, 1}), 1, 1e-12);
}

} // namespace
} // namespace vt
