/*
 * Tests how a Progress maps reports from a sub-range onto its JobControl's overall fraction, which
 * only rises while the observer hears every value. It also covers a check-only part that can stop
 * but never moves, a stop requested from another thread, and a Progress with no control that
 * neither reports nor stops.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/work/progress.h"

namespace vt {
namespace {

TEST(Progress, SharesMapOntoTheWholeAndNeverGoBack)
{
    std::vector<double> seen;
    // The observer appends every value it is told, so `seen` shows what was heard even when the
    // fraction refuses to fall.
    JobControl control([&](double f) { seen.push_back(f); });
    const Progress whole(&control);
    const Progress second = whole.part(0.5, 1);
    // `second` covers 0.5 to 1 of the whole, and its first half covers 0.5 to 0.75, so reporting
    // 0.5 there lands at 0.5 + 0.25 × 0.5 = 0.625.
    second.part(0, 0.5).report(0.5); // 0.625 of the whole
    EXPECT_DOUBLE_EQ(control.fraction(), 0.625);
    // This part covers 0 to 0.5, so 1.0 maps to 0.5.
    whole.part(0, 0.5).report(1.0); // 0.5: behind, ignored
    EXPECT_DOUBLE_EQ(control.fraction(), 0.625);
    // The count form reports 7 of 7 = 1.0 of `second`, which maps to 1.0 of the whole.
    second.report(7, 7);
    whole.report(2.0); // clamped
    // The observer hears each value as reported; the fraction only rises.
    EXPECT_EQ(seen, (std::vector<double>{0.625, 0.5, 1.0, 1.0}));
    EXPECT_EQ(control.fraction(), 1.0);
}

TEST(Progress, CheckOnlyStopsButNeverMoves)
{
    std::vector<double> seen;
    JobControl control([&](double f) { seen.push_back(f); });
    // The part maps 0.2 to 0.4, but checkOnly makes report neither notify nor move the fraction;
    // it only looks for a stop.
    const Progress p = Progress(&control).part(0.2, 0.4).checkOnly();
    p.report(1.0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(control.fraction(), 0.0);
    control.requestStop();
    EXPECT_THROW(p.report(1.0), Cancelled);
}

TEST(Progress, AStopFromAnotherThreadEndsTheNextReport)
{
    JobControl control;
    const Progress p(&control);
    // The join makes sure the stop is set before any of the checks below.
    std::thread([&] { control.requestStop(); }).join();
    EXPECT_TRUE(p.stopRequested());
    EXPECT_THROW(p.check(), Cancelled);
    EXPECT_THROW(p.report(3, 10), Cancelled);
    // note records the fraction without looking for a stop, so it still lands after requestStop;
    // `p` covers the whole, so 0.3 is stored as it is.
    p.note(0.3); // never throws
    EXPECT_DOUBLE_EQ(control.fraction(), 0.3);
}

TEST(Progress, UnwatchedReportsNothingAndNeverStops)
{
    const Progress p;
    EXPECT_FALSE(p.watched());
    EXPECT_NO_THROW(p.part(0.1, 0.2).report(0.5));
    EXPECT_NO_THROW(p.check());
}

} // namespace
} // namespace vt
