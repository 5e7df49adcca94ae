#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "core/photo/subject_mask.h"
#include "support/image_fixtures.h"

namespace vt {
namespace {

using test::Rgba;

// Draws a mask as rows of '#' and '.', for failure messages.
std::string picture(const Mask& m, int gw, int gh)
{
    std::ostringstream out;
    for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x)
            out << (m[static_cast<std::size_t>(y) * gw + x] ? '#' : '.');
        out << '\n';
    }
    return out.str();
}

Mask fromPicture(const std::vector<std::string>& rows)
{
    Mask m;
    for (const auto& row : rows)
        for (char c : row)
            m.push_back(c == '#' ? 1 : 0);
    return m;
}

Mask randomMask(int gw, int gh, double density, unsigned seed)
{
    std::mt19937 rng(seed);
    std::bernoulli_distribution on(density);
    Mask m(static_cast<std::size_t>(gw) * gh);
    for (auto& v : m)
        v = on(rng) ? 1 : 0;
    return m;
}

std::size_t countSet(const Mask& m)
{
    return static_cast<std::size_t>(std::count_if(m.begin(), m.end(), [](auto v) { return v != 0; }));
}

// ---------------------------------------------------------------- figureMask

TEST(FigureMask, PlainPhotosAreAllSubject)
{
    struct Case {
        const char* name;
        Pixels photo;
    };
    const Case cases[] = {
        {"white", test::plainPixels(60, 40, test::kWhite)},
        {"black", test::plainPixels(60, 40, test::kBlack)},
        {"midGrey", test::plainPixels(60, 40, {128, 128, 128, 255})},
        {"transparent", test::transparentPixels(60, 40)},
    };
    for (const auto& c : cases) {
        Mask m = figureMask(c.photo, 20, 30, 0.18);
        ASSERT_EQ(m.size(), 600u) << c.name;
        EXPECT_EQ(countSet(m), 600u) << c.name;
    }
}

TEST(FigureMask, TransparentPhotoSamplesAsWhite)
{
    ColourGrid colours = sampleColours(test::transparentPixels(13, 7), 5, 4);
    ASSERT_EQ(colours.size(), 60u);
    for (float c : colours)
        EXPECT_EQ(c, 1.0f);
}

TEST(FigureMask, SamplesTheNearestPixelToEachCellCentre)
{
    Pixels photo = test::drawPixels(10, 3, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(100 * y), 0, 255};
    });
    ColourGrid colours = sampleColours(photo, 4, 2);
    const int columns[] = {1, 3, 6, 8}; // ⌊(x + 0.5)·10 / 4⌋
    const int rows[] = {0, 2};          // ⌊(y + 0.5)·3 / 2⌋
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_FLOAT_EQ(colours[3 * (y * 4 + x)], 10 * columns[x] / 255.0f) << x << "," << y;
            EXPECT_FLOAT_EQ(colours[3 * (y * 4 + x) + 1], 100 * rows[y] / 255.0f) << x << "," << y;
        }
}

TEST(FigureMask, DarkDiscOnWhiteIsTheDisc)
{
    // 200 px photo on a 100-cell grid: the disc of radius 50 px covers about
    // 25 cells of radius around the grid's middle.
    Pixels photo = test::discOnWhite(200, 200, 100, 100, 50);
    Mask m = figureMask(photo, 100, 100, 0.18);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            double d = std::hypot(x + 0.75 - 50, y + 0.75 - 50);
            if (d < 23.5) {
                ASSERT_EQ(m[y * 100 + x], 1) << x << "," << y << "\n" << picture(m, 100, 100);
            }
            if (d > 26.5) {
                ASSERT_EQ(m[y * 100 + x], 0) << x << "," << y << "\n" << picture(m, 100, 100);
            }
        }
    auto b = maskBounds(m, 100, 100);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->x0, 25, 1);
    EXPECT_NEAR(b->y0, 25, 1);
    EXPECT_NEAR(b->x1, 75, 1);
    EXPECT_NEAR(b->y1, 75, 1);
}

TEST(FigureMask, KeepsOnlyTheLargerOfTwoObjects)
{
    Pixels photo = test::twoObjectsOnWhite(200, 100, 30, 18);
    Mask m = figureMask(photo, 50, 100, 0.18);
    auto b = maskBounds(m, 100, 50);
    ASSERT_TRUE(b) << picture(m, 100, 50);
    // The big disc spans x 30 ± 15 cells; nothing of the small one at x 75.
    EXPECT_NEAR(b->x0, 15, 1);
    EXPECT_NEAR(b->x1, 45, 1);
    for (int y = 0; y < 50; ++y)
        for (int x = 55; x < 100; ++x)
            ASSERT_EQ(m[y * 100 + x], 0) << picture(m, 100, 50);
}

TEST(FigureMask, EqualRegionsGoToTheOneFirstInRowOrder)
{
    // Equal discs shifted by whole cells: the upper-right one starts on an
    // earlier row than the lower-left one, so it wins although it lies
    // further right.
    Pixels photo = test::drawPixels(80, 80, [](int x, int y) {
        bool a = std::hypot(x + 0.5 - 60, y + 0.5 - 20) <= 10;
        bool b = std::hypot(x + 0.5 - 20, y + 0.5 - 50) <= 10;
        return a || b ? test::kDark : test::kWhite;
    });
    Mask m = figureMask(photo, 80, 80, 0.18);
    auto b = maskBounds(m, 80, 80);
    ASSERT_TRUE(b);
    EXPECT_GT(b->x0, 45) << picture(m, 80, 80);
    EXPECT_LT(b->y1, 35) << picture(m, 80, 80);
}

// Grey background 128 with two bands whose middle rises in small steps to 166
// (38/255 ≈ 0.149 away). A dark bar across rows 62-63, below the last row
// whose border cells seed the upper flood, keeps that flood out of the lower
// part, so only the lower border judges the lower band.
Pixels twoBandsPhoto()
{
    return test::drawPixels(100, 100, [](int x, int y) {
        if (y == 62 || y == 63)
            return test::kBlack;
        bool band = (y >= 20 && y < 30) || (y >= 75 && y < 85);
        int rise = band ? std::min({10, x, 99 - x}) : 0;
        auto g = static_cast<std::uint8_t>(128 + std::lround(3.8 * rise));
        return Rgba{g, g, g, 255};
    });
}

TEST(FigureMask, LowerBorderIsJudgedWithTwoThirdsOfTheTolerance)
{
    Pixels photo = twoBandsPhoto();
    // 0.149 lies within 0.18 but beyond 0.67·0.18 ≈ 0.121: the upper band is
    // background, the middle of the lower band is the subject.
    Mask m = figureMask(photo, 100, 100, 0.18);
    auto b = maskBounds(m, 100, 100);
    ASSERT_TRUE(b) << picture(m, 100, 100);
    EXPECT_GE(b->y0, 75) << picture(m, 100, 100);
    EXPECT_LE(b->y1, 85) << picture(m, 100, 100);
    EXPECT_GT(countSet(m), 500u) << picture(m, 100, 100);
    // 0.67·0.25 ≈ 0.168 takes the lower band in as well: nothing is left.
    EXPECT_EQ(countSet(figureMask(photo, 100, 100, 0.25)), 10000u);
}

TEST(FigureMask, LargeSubjectIsFilledWithoutDeepCalls)
{
    // A 600 × 600 grid that is subject everywhere but a white frame of 10.
    Pixels photo = test::drawPixels(600, 600, [](int x, int y) {
        return std::min({x, y, 599 - x, 599 - y}) < 10 ? test::kWhite : test::kDark;
    });
    Mask m = figureMask(photo, 600, 600, 0.18);
    EXPECT_EQ(countSet(m), 580u * 580u - 4); // smoothing takes the four corners
    auto b = maskBounds(m, 600, 600);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, (MaskBounds{10, 10, 590, 590}));
}

TEST(FigureMask, TinyAndSkewedGridsAndPhotos)
{
    struct Case {
        const char* name;
        Pixels photo;
        int gh, gw;
    };
    const Case cases[] = {
        {"onePixelPhoto", test::plainPixels(1, 1, test::kDark), 8, 8},
        {"emptyPhoto", Pixels(), 8, 8},
        {"twoByTwoGrid", test::discOnWhite(10, 10, 5, 5, 2), 2, 2},
        {"oneRowGrid", test::discOnWhite(10, 10, 5, 5, 2), 1, 9},
        {"oneColumnGrid", test::discOnWhite(10, 10, 5, 5, 2), 9, 1},
        {"wideStripPhoto", test::discOnWhite(3000, 2, 1500, 1, 1), 8, 320},
        {"tallStripPhoto", test::discOnWhite(2, 3000, 1, 1500, 1), 320, 8},
        {"gridFinerThanPhoto", test::discOnWhite(4, 4, 2, 2, 1), 40, 40},
    };
    for (const auto& c : cases) {
        Mask m = figureMask(c.photo, c.gh, c.gw, 0.18);
        EXPECT_EQ(m.size(), static_cast<std::size_t>(c.gw) * c.gh) << c.name;
        for (auto v : m)
            ASSERT_LE(v, 1) << c.name;
    }
    EXPECT_TRUE(figureMask(test::plainPixels(4, 4, test::kDark), 0, 5, 0.18).empty());
    EXPECT_EQ(countSet(figureMask(test::plainPixels(4, 4, test::kDark), 1, 5, 0.18)), 5u);
}

// ---------------------------------------------------------------- kMeans, floodBackground

TEST(KMeans, NoCellsGiveNoCentres)
{
    ColourGrid colours(12, 0.5f);
    EXPECT_TRUE(kMeans(colours, {}).empty());
}

TEST(KMeans, SeparatesTwoColoursAndLeavesIdleCentres)
{
    // Cells 0-3 red, 4-7 blue; listed so that the starting picks are
    // red, red, red, blue, blue, blue.
    ColourGrid colours;
    for (int i = 0; i < 8; ++i)
        colours.insert(colours.end(), i < 4 ? std::initializer_list<float>{1, 0, 0} : std::initializer_list<float>{0, 0, 1});
    const int cells[] = {0, 1, 2, 3, 4, 5, 6, 7};
    auto centres = kMeans(colours, cells);
    ASSERT_EQ(centres.size(), 6u);
    // Ties go to the lower index, so centres 1, 2, 4, 5 never get a cell and
    // stay at their starting colours — which are the same two colours.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(centres[i], i < 3 ? (Colour{1, 0, 0}) : (Colour{0, 0, 1})) << i;
}

TEST(KMeans, MovesCentresToTheMeanOfTheirCells)
{
    // Picks at ⌊i·6/5⌋ = 0, 1, 2, 3, 4, 6: five starts on grey 0.2 and the
    // last on the outlier 0.9. In the first round every grey cell goes to
    // centre 0 (ties to the lower index), which moves to their mean 0.2167;
    // in the second the 0.2 cells go to centre 1, still on 0.2, and centre 0
    // settles on 0.3. Centres 2-4 never get a cell.
    ColourGrid colours = {0.2f, 0.2f, 0.2f, 0.3f, 0.3f, 0.3f, 0.9f, 0.9f, 0.9f};
    const int cells[] = {0, 0, 0, 0, 0, 1, 2};
    auto centres = kMeans(colours, cells);
    ASSERT_EQ(centres.size(), 6u);
    const double expected[] = {0.3, 0.2, 0.2, 0.2, 0.2, 0.9};
    for (int i = 0; i < 6; ++i)
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(centres[i][ch], expected[i], 1e-6) << "centre " << i;
}

TEST(FloodBackground, StopsAtSharpStepsAndThinGaps)
{
    // One row of 9 cells, greys stepping by 0.1 then by 0.15 at cell 5.
    const float greys[] = {0.5f, 0.5f, 0.6f, 0.7f, 0.8f, 0.95f, 0.95f, 0.95f, 0.95f};
    ColourGrid colours;
    for (float g : greys)
        colours.insert(colours.end(), {g, g, g});
    const Colour centres[] = {{0.7, 0.7, 0.7}};
    const int seeds[] = {0};
    Mask m = floodBackground(colours, 9, 1, centres, seeds, 0, 0.3);
    EXPECT_EQ(m, fromPicture({"#####...."}));
    // A tolerance that leaves cell 2 out of the candidates breaks the chain.
    m = floodBackground(colours, 9, 1, centres, seeds, 0, 0.11);
    EXPECT_EQ(m, fromPicture({"........."}));
    // Erosion by 1 closes a passage one cell wide.
    ColourGrid grid(3 * 5 * 3, 0.5f);
    const std::vector<std::string> walls = {"..#..", "....#", "..#.."};
    for (int i = 0; i < 15; ++i)
        if (walls[i / 5][i % 5] == '#')
            grid[3 * i] = grid[3 * i + 1] = grid[3 * i + 2] = 0.0f;
    const Colour grey[] = {{0.5, 0.5, 0.5}};
    const int left[] = {0};
    EXPECT_EQ(floodBackground(grid, 5, 3, grey, left, 0, 0.1), fromPicture({"##.##", "####.", "##.##"}));
    EXPECT_EQ(floodBackground(grid, 5, 3, grey, left, 1, 0.1), fromPicture({"#....", "#....", "#...."}));
}

// ---------------------------------------------------------------- mask tools

TEST(SmoothMask, MajorityOfTheNeighbourhood)
{
    EXPECT_EQ(smoothMask(Mask(5 * 4, 1), 5, 4), fromPicture({".###.", "#####", "#####", ".###."}));
    EXPECT_EQ(smoothMask(fromPicture({".....", "..#..", "....."}), 5, 3), Mask(15, 0));
    EXPECT_EQ(smoothMask(Mask(1, 1), 1, 1), Mask(1, 0));
    EXPECT_EQ(smoothMask(Mask(4, 1), 2, 2), Mask(4, 0));
    // A filled block keeps its inside and loses its corners.
    EXPECT_EQ(smoothMask(fromPicture({".......", ".#####.", ".#####.", ".#####.", "......."}), 7, 5),
              fromPicture({".......", "..###..", "..###..", "..###..", "......."}));
}

TEST(MaskBounds, Cases)
{
    Mask single(8 * 7, 0);
    single[5 * 8 + 3] = 1;
    EXPECT_EQ(maskBounds(single, 8, 7), (MaskBounds{3, 5, 4, 6}));
    EXPECT_FALSE(maskBounds(Mask(8 * 7, 0), 8, 7));
    EXPECT_FALSE(maskBounds(Mask{}, 0, 0));
    EXPECT_EQ(maskBounds(fromPicture({"....", "...#", "#...", "...."}), 4, 4), (MaskBounds{0, 1, 4, 3}));
    EXPECT_EQ(maskBounds(Mask(6, 255), 3, 2), (MaskBounds{0, 0, 3, 2}));
}

// The step rule written out literally, to check the fast distance map against.
Mask edgeDistanceBySteps(const Mask& mask, int gw, int gh, int n)
{
    Mask d(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i)
        d[i] = mask[i] == 1 ? 255 : 0;
    for (int step = 0; step < n; ++step) {
        Mask next = d;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                if (d[y * gw + x] != 255)
                    continue;
                bool hit = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (!dx && !dy)
                            continue;
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= gw || ny >= gh)
                            hit = hit || step == 0;
                        else
                            hit = hit || d[ny * gw + nx] == step;
                    }
                if (hit)
                    next[y * gw + x] = static_cast<std::uint8_t>(step + 1);
            }
        d = next;
    }
    return d;
}

TEST(EdgeDistance, Cases)
{
    EXPECT_EQ(edgeDistance(Mask(9, 1), 3, 3, 1), (Mask{1, 1, 1, 1, 255, 1, 1, 1, 1}));
    EXPECT_EQ(edgeDistance(Mask(9, 0), 3, 3, 4), Mask(9, 0));
    EXPECT_EQ(edgeDistance(Mask(9, 1), 3, 3, 0), Mask(9, 255));
    EXPECT_EQ(edgeDistance(Mask(1, 1), 1, 1, 3), Mask(1, 1));
    EXPECT_TRUE(edgeDistance(Mask{}, 0, 0, 3).empty());
    // A hole in the middle of a 7 × 7 block counts as an edge too.
    Mask holed(49, 1);
    holed[3 * 7 + 3] = 0;
    Mask d = edgeDistance(holed, 7, 7, 9);
    EXPECT_EQ(d[3 * 7 + 3], 0);
    EXPECT_EQ(d[2 * 7 + 2], 1);
    EXPECT_EQ(d[1 * 7 + 1], 2);
    EXPECT_EQ(d[0], 1);
}

// A random mask for each case (grid size, the tool's step count or radius k,
// share of set cells); the fast tool must agree with its literal rule.
struct RandomCase {
    int gw, gh, k;
    double density;
};

template <typename Fast, typename Literal>
void expectAgreeOnRandomMasks(std::initializer_list<RandomCase> cases, Fast fast, Literal literal)
{
    unsigned seed = 1;
    for (const auto& c : cases) {
        Mask m = randomMask(c.gw, c.gh, c.density, seed++);
        EXPECT_EQ(fast(m, c.gw, c.gh, c.k), literal(m, c.gw, c.gh, c.k))
            << c.gw << "x" << c.gh << " k=" << c.k << "\n" << picture(m, c.gw, c.gh);
    }
}

TEST(EdgeDistance, MatchesTheStepRule)
{
    expectAgreeOnRandomMasks({{1, 9, 3, 0.8}, {9, 1, 3, 0.8}, {2, 2, 2, 0.9}, {17, 13, 1, 0.7},
                              {17, 13, 4, 0.85}, {40, 31, 12, 0.95}, {40, 31, 40, 1.0}},
                             edgeDistance, edgeDistanceBySteps);
    // Deeper than 254 still reads 255, never a wrapped byte.
    Mask big(600 * 600, 1);
    Mask d = edgeDistance(big, 600, 600, 1000);
    EXPECT_EQ(d[300 * 600 + 300], 255);
    EXPECT_EQ(d[254 * 600 + 300], 255);
    EXPECT_EQ(d[253 * 600 + 300], 254);
    EXPECT_EQ(d[5 * 600 + 300], 6);
}

Mask erodeBySquares(const Mask& mask, int gw, int gh, int r)
{
    Mask out(mask.size());
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            bool keep = true;
            for (int dy = -r; dy <= r && keep; ++dy)
                for (int dx = -r; dx <= r && keep; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < gw && ny < gh)
                        keep = mask[ny * gw + nx] != 0;
                }
            out[y * gw + x] = keep ? 1 : 0;
        }
    return out;
}

TEST(Erode, Cases)
{
    EXPECT_EQ(erode(Mask(20, 1), 5, 4, 1), Mask(20, 1));
    EXPECT_EQ(erode(Mask(20, 1), 5, 4, 50), Mask(20, 1));
    // A single row or column of ones disappears wherever it lies.
    for (int row = 0; row < 4; ++row) {
        Mask m(20, 0);
        for (int x = 0; x < 5; ++x)
            m[row * 5 + x] = 1;
        EXPECT_EQ(erode(m, 5, 4, 1), Mask(20, 0)) << "row " << row;
    }
    for (int col = 0; col < 5; ++col) {
        Mask m(20, 0);
        for (int y = 0; y < 4; ++y)
            m[y * 5 + col] = 1;
        EXPECT_EQ(erode(m, 5, 4, 1), Mask(20, 0)) << "column " << col;
    }
    EXPECT_EQ(erode(Mask{0, 1, 1}, 3, 1, 0), (Mask{0, 1, 1}));
}

TEST(Erode, MatchesTheSquareFilter)
{
    expectAgreeOnRandomMasks({{1, 1, 1, 1.0}, {1, 12, 2, 0.9}, {12, 1, 2, 0.9}, {2, 2, 1, 0.8},
                              {23, 17, 1, 0.9}, {23, 17, 3, 0.97}, {30, 30, 7, 0.99}},
                             erode, erodeBySquares);
}

} // namespace
} // namespace vt
