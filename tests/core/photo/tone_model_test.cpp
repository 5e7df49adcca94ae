/*
 * Checks the tone model that maps photo tones to filament thicknesses. Pixels are decoded with the
 * exact piecewise sRGB curve, composited over white by alpha and weighted into linear luminance,
 * with bilinear sampling done in linear light. A plate from t0 to t1 mm passes light by an
 * exponential law in light per mm, rescaled so that t0 gives 1 and t1 gives 0. filamentThickness
 * inverts that rescaled light, and contrastRange is the raw ratio between the two ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/photo/tone_model.h"
#include "support/image_fixtures.h"

namespace vt {
namespace {

TEST(SrgbTransfer, ExactPiecewiseCurveBothWays)
{
    // One point on the curve: an encoded sRGB value and the linear light it stands for.
    struct Case {
        double encoded, linear;
    };
    // The 2.2 power would give 0.2176 for 0.5 and 0.000163 at the foot: both pieces must be the exact ones.
    const Case cases[] = {{0, 0}, {1, 1}, {0.04045, 0.04045 / 12.92}, {0.02, 0.02 / 12.92},
                          {0.5, 0.21404114048223255}, {0.8, 0.6038273388553378}};
    for (const Case& c : cases) {
        EXPECT_NEAR(srgbToLinear(c.encoded), c.linear, 1e-12) << c.encoded;
        // The standard's two thresholds meet only to 3e-8, which shows at the joint.
        EXPECT_NEAR(linearToSrgb(c.linear), c.encoded, 1e-7) << c.linear;
    }
    // Every byte level must survive decode then encode, so no tone is lost in the round trip.
    for (int byte = 0; byte < 256; ++byte)
        ASSERT_NEAR(linearToSrgb(srgbToLinear(byte / 255.0)), byte / 255.0, 1e-9) << byte;
    // Inputs outside 0…1 clamp to the ends rather than extrapolate.
    EXPECT_EQ(srgbToLinear(-1), 0);
    EXPECT_EQ(srgbToLinear(2), 1);
}

TEST(LinearLum, ChannelsDecodedBeforeWeighingAndAlphaOverWhite)
{
    struct Case {
        const char* name;
        test::Rgba colour;
        double lum;
    };
    // Grey 128 gives 0.2159 and not 0.502 because channels are decoded before the
    // 0.2126/0.7152/0.0722 weights; alpha blends toward white, so black at alpha 128 reads 1 −
    // 128/255.
    const Case cases[] = {
        {"white", test::kWhite, 1},
        {"black", test::kBlack, 0},
        {"red", {255, 0, 0, 255}, 0.2126},
        {"green", {0, 255, 0, 255}, 0.7152},
        {"blue", {0, 0, 255, 255}, 0.0722},
        {"grey 128", {128, 128, 128, 255}, 0.21586050011389926},
        {"transparent", {0, 0, 0, 0}, 1},
        {"black at half alpha", {0, 0, 0, 128}, 1 - 128 / 255.0},
    };
    for (const Case& c : cases) {
        const Pixels photo = test::plainPixels(3, 2, c.colour);
        // linearLumAt takes a pixel index and linearLum normalised coordinates; on a plain photo
        // both give the colour's luminance.
        EXPECT_NEAR(linearLumAt(photo, 1, 1), c.lum, 1e-9) << c.name;
        EXPECT_NEAR(linearLum(photo, 0.37, 0.81), c.lum, 1e-9) << c.name;
    }
    EXPECT_EQ(linearLum(Pixels(), 0.5, 0.5), 1.0) << "an empty photo reads white";
}

TEST(LinearLum, InterpolatesInLinearLight)
{
    // Black and white halves: halfway between the two pixel centres lies half
    // the light (0.5), not the light of a half grey (0.214).
    const Pixels photo = test::drawPixels(2, 1, [](int x, int) { return x == 0 ? test::kBlack : test::kWhite; });
    EXPECT_NEAR(linearLum(photo, 0.5, 0.5), 0.5, 1e-12);
    // Coordinates are normalised to the photo, so 0 and 1 read the outer pixels whole.
    EXPECT_EQ(linearLum(photo, 0, 0.5), 0.0);
    EXPECT_EQ(linearLum(photo, 1, 0.5), 1.0);
    EXPECT_EQ(linearLum(photo, NAN, 0.5), 0.0) << "NaN reads as the left edge";
}

// A plate's thickness range in mm: t0 passes full light (tone 1) and t1 none (tone 0).
struct Plate {
    double t0, t1;
};
constexpr double kLightPerMm[] = {0.2, 0.3, 0.5, 0.65, 0.8, 0.9};
// Includes thin ranges such as 1.8…2.0 mm, where the light changes little across the plate.
constexpr Plate kPlates[] = {{0.8, 3.0}, {0.4, 6.0}, {1.8, 2.0}, {1.3, 1.5}};

std::string caseName(double perMm, const Plate& plate)
{
    return "T1 " + std::to_string(perMm) + ", " + std::to_string(plate.t0) + "…" + std::to_string(plate.t1) + " mm";
}

TEST(FilamentThickness, ExactEndsMonotoneAndEvenStepsOfLight)
{
    for (const double perMm : kLightPerMm) {
        for (const Plate& plate : kPlates) {
            const std::string name = caseName(perMm, plate);
            EXPECT_EQ(filamentThickness(1, plate.t0, plate.t1, perMm), plate.t0) << name;
            EXPECT_EQ(filamentThickness(0, plate.t0, plate.t1, perMm), plate.t1) << name;
            // Tones below 0 and above 1 clamp to the thick and thin ends.
            EXPECT_EQ(filamentThickness(-0.5, plate.t0, plate.t1, perMm), plate.t1) << name;
            EXPECT_EQ(filamentThickness(1.5, plate.t0, plate.t1, perMm), plate.t0) << name;
            double previous = plate.t1;
            for (int i = 1; i <= 200; ++i) {
                const double y = i / 200.0;
                const double t = filamentThickness(y, plate.t0, plate.t1, perMm);
                // Thickness must fall strictly as the tone rises, over 200 even steps.
                ASSERT_LT(t, previous) << name << ", y " << y;
                // The light the plate lets through there is the tone itself.
                ASSERT_NEAR(lightThrough(t, plate.t0, plate.t1, perMm), y, 1e-9) << name << ", y " << y;
                previous = t;
            }
        }
    }
}

TEST(LightThrough, EndsExactAndMidToneFromTheExponentialLaw)
{
    for (const double perMm : kLightPerMm) {
        for (const Plate& plate : kPlates) {
            const std::string name = caseName(perMm, plate);
            EXPECT_EQ(lightThrough(plate.t0, plate.t0, plate.t1, perMm), 1.0) << name;
            EXPECT_EQ(lightThrough(plate.t1, plate.t0, plate.t1, perMm), 0.0) << name;
        }
    }
    // Halfway through a 0.8 … 3 mm plate lets through (T1^1.1 - T1^2.2) / (1 - T1^2.2).
    struct Case {
        double perMm, light;
    };
    // For T1 0.5 at 1.9 mm: (0.5^1.1 − 0.5^2.2) / (1 − 0.5^2.2) ≈ 0.318.
    for (const Case c : {Case{0.2, 0.1454948667815599}, Case{0.5, 0.3181120001817404}, Case{0.8, 0.4389417770368799}})
        EXPECT_NEAR(lightThrough(1.9, 0.8, 3.0, c.perMm), c.light, 1e-12) << c.perMm;
}

TEST(ContrastRange, LightOfTheThinnestOverTheThickest)
{
    // 0.5^−2.2 ≈ 4.595, the light at 0.8 mm over the light at 3 mm; equal ends give 1.
    EXPECT_NEAR(contrastRange(0.8, 3.0, 0.5), 4.59479341998814, 1e-12);
    EXPECT_NEAR(contrastRange(0.8, 3.0, 0.3), std::pow(0.3, -2.2), 1e-12);
    EXPECT_EQ(contrastRange(1, 1, 0.5), 1.0);
}

TEST(LightPerMm, ClampedIntoTheSettingsRange)
{
    EXPECT_EQ(clampLightPerMm(0.05), kMinLightPerMm);
    EXPECT_EQ(clampLightPerMm(1.5), kMaxLightPerMm);
    EXPECT_EQ(clampLightPerMm(0.42), 0.42);
    // Non-finite input falls back to the default instead of a bound.
    EXPECT_EQ(clampLightPerMm(NAN), kDefaultLightPerMm);
    EXPECT_EQ(clampLightPerMm(INFINITY), kDefaultLightPerMm);
}

} // namespace
} // namespace vt
