#include <gtest/gtest.h>


#include <string>

#include "app/edit_history.h"
#include "test_env.h"

namespace vt {
namespace {

EditHistory::Snapshot step(double size)
{
    return {Json{{"size", size}}, "a.jpg", "", kFullFrame, kFullFrame};
}

// One drag of a slider is one step; the next drag of the same slider, a move
// of another one and a change of its own each start a new step.
TEST(EditHistory, AGestureMakesOneStepUntilItEnds)
{
    EditHistory history;
    EXPECT_FALSE(history.canUndo());
    for (double v : {1.0, 2.0, 3.0}) {
        history.beginGesture("size");
        history.record(step(v));
    }
    history.endGesture();
    history.beginGesture("size");
    history.record(step(4));
    history.beginGesture("depth");
    history.record(step(5));
    history.record(step(6));
    history.record(step(7));

    std::vector<double> back;
    for (EditHistory::Snapshot current = step(8);;) {
        const std::optional<EditHistory::Snapshot> s = history.undo(current);
        if (!s)
            break;
        back.push_back(s->params["size"].get<double>());
        current = *s;
    }
    EXPECT_EQ(back, (std::vector<double>{7, 6, 5, 4, 1})) << "the first drag's moves went back together";
    EXPECT_TRUE(history.canRedo());
    ASSERT_TRUE(history.redo(step(1)));
    EXPECT_EQ(history.redo(step(4))->params["size"], 5);
}

// A move after a step back starts a new step and drops what was undone; the
// gesture does not reach over the step back.
TEST(EditHistory, AStepBackClosesTheGestureAndANewChangeDropsTheRedo)
{
    EditHistory history;
    history.beginGesture("size");
    history.record(step(1));
    history.beginGesture("size");
    history.record(step(2)); // the same drag
    ASSERT_EQ(history.undo(step(3))->params["size"], 1);
    history.beginGesture("size");
    history.record(step(1));
    EXPECT_FALSE(history.canRedo());
    history.beginGesture("size");
    history.record(step(9)); // same drag again: no new step
    EXPECT_EQ(history.undo(step(10))->params["size"], 1);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.undo(step(1)));
}

} // namespace
} // namespace vt
