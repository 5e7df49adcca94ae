#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/photo/tone_model.h"
#include "core/kinds/wedge.h"
#include "support/solid_check.h"

namespace vt {
namespace {

TEST(Wedge, StepsFromPointFourToThreePointTwo)
{
    const std::vector<double> t = wedgeThicknesses();
    ASSERT_EQ(t.size(), static_cast<std::size_t>(kWedgeSteps));
    for (int step = 1; step <= kWedgeSteps; ++step)
        EXPECT_NEAR(t[static_cast<std::size_t>(step - 1)], 0.4 * step, 1e-12) << "step " << step;
}

TEST(Wedge, StepHalfAsBrightGivesTheLightPerMm)
{
    struct Case {
        int step;
        std::optional<double> perMm;
    };
    // 0.5^(1 / (t - 0.4)); step 2 would be 17.7 %, below the setting's range.
    const Case cases[] = {{0, std::nullopt}, {1, std::nullopt}, {2, 0.2},
                          {3, 0.42044820762685725}, {4, 0.5612310241546865}, {5, 0.6484197773255048},
                          {6, 0.7071067811865476}, {7, 0.7491535384383408}, {8, 0.7807091821557102},
                          {9, std::nullopt}};
    for (const Case& c : cases) {
        const std::optional<double> got = lightPerMmFromStep(c.step);
        ASSERT_EQ(got.has_value(), c.perMm.has_value()) << "step " << c.step;
        if (!got)
            continue;
        EXPECT_NEAR(*got, *c.perMm, 1e-12) << "step " << c.step;
        if (c.step > 2) {
            // The chosen step, by the exponential law, lets through half the thinnest step's light.
            const double extra = wedgeStepThickness(c.step) - wedgeStepThickness(1);
            EXPECT_NEAR(std::pow(*got, extra), 0.5, 1e-12) << "step " << c.step;
        }
    }
}

// The boxes the strip is made of, read back from the mesh (8 corners each).
struct Block {
    double lo[3], hi[3];
};
std::vector<Block> blocksOf(const Mesh& mesh)
{
    const auto pos = mesh.positions();
    std::vector<Block> blocks;
    for (std::size_t v = 0; v + 8 <= pos.size() / 3; v += 8) {
        Block b{{1e9, 1e9, 1e9}, {-1e9, -1e9, -1e9}};
        for (std::size_t k = v; k < v + 8; ++k)
            for (int a = 0; a < 3; ++a) {
                b.lo[a] = std::min(b.lo[a], double(pos[3 * k + a]));
                b.hi[a] = std::max(b.hi[a], double(pos[3 * k + a]));
            }
        blocks.push_back(b);
    }
    return blocks;
}

// How far the solid reaches in +Y above the point (x, z) of the strip's face, 0 where it is open.
double depthAt(const std::vector<Block>& blocks, double x, double z, double y0)
{
    double reach = y0;
    for (const Block& b : blocks)
        if (x > b.lo[0] && x < b.hi[0] && z > b.lo[2] && z < b.hi[2] && b.lo[1] <= y0 + 1e-6)
            reach = std::max(reach, b.hi[1]);
    return reach - y0;
}

TEST(Wedge, ClosedSolidWhoseStepsShowTheirThicknessAndNumber)
{
    const Mesh wedge = buildWedge();
    ASSERT_TRUE(test::isClosedSolid(wedge));
    EXPECT_TRUE(test::standsOnBed(wedge));
    EXPECT_EQ(std::count(wedge.light().begin(), wedge.light().end(), kNoLight),
              static_cast<std::ptrdiff_t>(wedge.vertexCount()));

    const std::vector<Block> blocks = blocksOf(wedge);
    ASSERT_EQ(blocks.size() * 8, static_cast<std::size_t>(wedge.vertexCount()));
    const Block& foot = blocks.back();
    // The steps share one face (the smooth side, like a lithophane's) and stand on the foot.
    const double face = blocks.front().lo[1];
    const double left = blocks.front().lo[0];
    const double top = std::max_element(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
                           return a.hi[2] < b.hi[2];
                       })->hi[2];
    const double stepWidth = (foot.hi[0] - foot.lo[0]) / kWedgeSteps;
    for (int step = 1; step <= kWedgeSteps; ++step) {
        const double x0 = left + (step - 1) * stepWidth;
        // Thickness across the step's window, between the foot and the notches.
        for (const double fx : {0.1, 0.5, 0.9})
            EXPECT_NEAR(depthAt(blocks, x0 + fx * stepWidth, (foot.hi[2] + top) / 2, face), 0.4 * step, 1e-4)
                << "step " << step << " at " << fx;
        // Its number: the gaps along a line just under the top edge.
        int notches = 0;
        bool open = false;
        for (double x = x0 + 0.02; x < x0 + stepWidth; x += 0.05) {
            const bool isOpen = depthAt(blocks, x, top - 1, face) == 0;
            notches += isOpen && !open;
            open = isOpen;
        }
        EXPECT_EQ(notches, step) << "step " << step;
    }
}

} // namespace
} // namespace vt
