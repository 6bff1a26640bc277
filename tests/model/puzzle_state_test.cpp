/*
 * Exercises the puzzle's rules without any window: stepping and typing period settings, starting
 * games, and the wave and fidelity options. Random draws can be passed to NewGame as a callable,
 * so most tests script them and know the hidden periods in advance; one test uses the built-in
 * generator and checks only ranges, order and coverage. Settings and hidden periods are compared
 * as exact floats, which works because both must land on the float nearest to a tenth.
 */
#include "model/puzzle_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace kymora {
namespace {

// The float nearest k tenths: what every stepped setting and hidden period
// must be exactly.
float Tenths(int k) { return static_cast<float>(k / 10.0); }

// Only setting 0 is given a value, so the step tests work on index 0.
PuzzleState StateWith(bool highFidelity, float setting)
{
    PuzzleState state;
    state.highFidelity = highFidelity;
    state.periodSetting[0] = setting;
    return state;
}

enum class Step { Up, Down };

struct StepCase {
    const char* name;
    bool highFidelity;
    float from;
    Step step;
    float expected;
};

TEST(PuzzleStateSteps, WrapAndCutToTenths)
{
    const StepCase cases[] = {
        {"standard 15 up wraps to 0", false, 15.0f, Step::Up, 0.0f},
        {"standard 0 down wraps to 15", false, 0.0f, Step::Down, 15.0f},
        {"standard typed 3.5 up", false, 3.5f, Step::Up, 4.5f},
        {"standard typed 3.5 down", false, 3.5f, Step::Down, 2.5f},
        {"standard typed 14.5 up wraps", false, 14.5f, Step::Up, 0.0f},
        {"standard typed -2 up", false, -2.0f, Step::Up, -1.0f},
        {"standard typed -2 down wraps to 15", false, -2.0f, Step::Down, 15.0f},
        {"standard typed 40 down", false, 40.0f, Step::Down, 39.0f},
        {"standard typed 3.14 up is cut to 4.1", false, 3.14f, Step::Up, Tenths(41)},
        {"fine 14.9 up wraps to 0, not 15", true, Tenths(149), Step::Up, 0.0f},
        {"fine 0 down wraps to 15", true, 0.0f, Step::Down, 15.0f},
        {"fine 15 up wraps to 0", true, 15.0f, Step::Up, 0.0f},
        {"fine typed 3.14 up", true, 3.14f, Step::Up, Tenths(32)},
        {"fine typed 3.14 down", true, 3.14f, Step::Down, Tenths(30)},
        {"fine typed -2 up floors below", true, -2.0f, Step::Up, Tenths(-19)},
        {"fine 0.1 down to 0", true, Tenths(1), Step::Down, 0.0f},
        // Off the tenths, only steps of exactly 0.11 and 0.09 reach the next tenth.
        {"fine typed 0.29 up", true, 0.29f, Step::Up, Tenths(4)},
        {"fine typed 0.99 down", true, 0.99f, Step::Down, Tenths(9)},
        {"fine typed -0.41 up", true, -0.41f, Step::Up, Tenths(-3)},
        {"standard 1234567.375 down", false, 1234567.375f, Step::Down, 1234566.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleState state = StateWith(c.highFidelity, c.from);
        const float result = c.step == Step::Up ? state.StepUp(0) : state.StepDown(0);
        EXPECT_EQ(result, c.expected);
        // The step must store the same value it returns.
        EXPECT_EQ(state.periodSetting[0], c.expected);
    }
}

TEST(PuzzleStateSteps, StandardWalksVisitEveryWholeNumber)
{
    PuzzleState up = StateWith(false, 0.0f);
    PuzzleState down = StateWith(false, 0.0f);
    // The cycle has 16 stops, 0 to 15, so the sixteenth press in either direction is back at 0.
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(up.StepUp(0), static_cast<float>(k % 16)) << "press " << k;
        EXPECT_EQ(down.StepDown(0), static_cast<float>((16 - k) % 16)) << "press " << k;
    }
}

TEST(PuzzleStateSteps, FineUpWalkVisitsEveryTenthBelow15ThenWraps)
{
    PuzzleState state = StateWith(true, 0.0f);
    for (int k = 1; k <= 149; ++k) {
        // Each press starts from the previous result, so a rounding error that built up over the
        // walk would show here.
        ASSERT_EQ(state.StepUp(0), Tenths(k)) << "press " << k;
    }
    // The limit has to be tested before the cut: 15.01 cut first would be 15.0 and would not wrap.
    EXPECT_EQ(state.StepUp(0), 0.0f);  // press 150: 14.9 + 0.11 passes 15
}

TEST(PuzzleStateSteps, FineDownWalkVisitsEveryTenthFrom15)
{
    PuzzleState state = StateWith(true, 0.0f);
    // The first press takes 0 - 0.09 below zero and wraps to 15, so 151 presses are needed to come
    // back to 0.
    for (int k = 150; k >= 0; --k) {
        ASSERT_EQ(state.StepDown(0), Tenths(k)) << "towards " << k;
    }
}

TEST(PuzzleStateSteps, InfiniteTypedSettingsStayDefined)
{
    const float inf = std::numeric_limits<float>::infinity();
    PuzzleState state = StateWith(false, inf);
    EXPECT_EQ(state.StepUp(0), 0.0f);  // above 15: wraps
    state.periodSetting[0] = inf;
    // Infinity less 1 is still infinity and not below 0, so no wrap applies and the cut to tenths
    // must pass it through.
    EXPECT_EQ(state.StepDown(0), inf);
    state.periodSetting[0] = -inf;
    EXPECT_EQ(state.StepUp(0), -inf);
    state.periodSetting[0] = -inf;
    EXPECT_EQ(state.StepDown(0), 15.0f);  // below 0: wraps
}

// A generator that hands out chosen values and counts how many were taken.
struct ScriptedDraws {
    std::vector<float> values;
    std::size_t taken = 0;
    // Taking more draws than were scripted makes at() throw, so an extra draw fails the test.
    float operator()() { return values.at(taken++); }
};

// Splits the range 0 to 1 into equal slots and returns the middle of slot k, counted from 1.
// DrawFor(7, 15) is 6.5 / 15, about 0.433. The middle keeps float rounding from pushing the draw
// into a neighbouring slot.
float DrawFor(int k, int slots) { return (static_cast<float>(k) - 0.5f) / static_cast<float>(slots); }

TEST(PuzzleStateNewGame, SortsLargestFirstAndClearsSettings)
{
    PuzzleState state;
    state.periodSetting = {3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
    state.solution[3] = 42.0f;
    // Draws 7, 12 and 7 in that order, so the test sees both the sorting and a repeated period,
    // which is allowed.
    ScriptedDraws draws{{DrawFor(7, 15), DrawFor(12, 15), DrawFor(7, 15)}};

    // The reference wrapper keeps the count in this object even if the callable is copied on the
    // way.
    state.NewGame(std::ref(draws));

    EXPECT_EQ(draws.taken, 3u);  // one draw per wave
    EXPECT_EQ(state.solution[0], 12.0f);
    EXPECT_EQ(state.solution[1], 7.0f);
    EXPECT_EQ(state.solution[2], 7.0f);
    EXPECT_EQ(state.solution[3], 42.0f);  // not in play: left alone
    EXPECT_EQ(state.periodSetting[0], 0.0f);
    EXPECT_EQ(state.periodSetting[1], 0.0f);
    EXPECT_EQ(state.periodSetting[2], 0.0f);
    EXPECT_EQ(state.periodSetting[3], 6.0f);
}

TEST(PuzzleStateNewGame, DrawsCoverTheWholeRangeOfEachMode)
{
    struct Case {
        bool highFidelity;
        float draw;
        float expected;
    };
    // Standard mode maps a draw to one of 15 whole periods, fine mode to one of 150 tenths. The
    // largest float below 1 must still give 15 and not run one past it. Draws outside the range go
    // to the nearest end, and NaN goes to the smallest period.
    const Case cases[] = {
        {false, 0.0f, 1.0f},
        {false, std::nextafter(1.0f, 0.0f), 15.0f},
        {false, DrawFor(8, 15), 8.0f},
        {true, 0.0f, Tenths(1)},
        {true, std::nextafter(1.0f, 0.0f), 15.0f},
        {true, DrawFor(5, 150), Tenths(5)},
        // A faulty source must still give a period in range.
        {false, 1.0f, 15.0f},
        {true, -0.5f, Tenths(1)},
        {true, std::nanf(""), Tenths(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fine " << c.highFidelity << " draw " << c.draw);
        PuzzleState state;
        state.waveCount = 1;
        state.highFidelity = c.highFidelity;
        state.NewGame([&] { return c.draw; });
        EXPECT_EQ(state.solution[0], c.expected);
    }
}

TEST(PuzzleStateNewGame, EveryFineHiddenPeriodEqualsTheSettingSteppedToIt)
{
    for (int k = 1; k <= 150; ++k) {
        PuzzleState state;
        state.waveCount = 1;
        state.highFidelity = true;
        state.NewGame([&] { return DrawFor(k, 150); });
        // 15.0 is reached only by stepping down from 0.
        if (k == 150) {
            state.StepDown(0);
        } else {
            for (int press = 0; press < k; ++press) state.StepUp(0);
        }
        // Needs exact equality: a hidden period one bit away from the stepped setting could never
        // be matched by stepping.
        ASSERT_EQ(state.periodSetting[0], state.solution[0]) << "tenth " << k;
    }
}

TEST(PuzzleStateNewGame, ClockSeededGeneratorStaysInRange)
{
    PuzzleState state;
    state.waveCount = 6;
    state.SeedGenerator();
    std::set<float> seen;
    // Half of the games are standard, which gives 1000 * 6 = 6000 whole periods. With an even
    // spread over 15 values, missing one of them is practically impossible whatever the seed.
    for (int game = 0; game < 2000; ++game) {
        state.highFidelity = game % 2 == 1;
        state.NewGame();
        for (int i = 0; i < state.waveCount; ++i) {
            const float p = state.solution[static_cast<std::size_t>(i)];
            ASSERT_GE(p, state.highFidelity ? Tenths(1) : 1.0f);
            ASSERT_LE(p, 15.0f);
            if (i > 0) {
                ASSERT_GE(state.solution[static_cast<std::size_t>(i) - 1], p);
            }
            // Fine periods are left out, since their tenths would push the set past 15 values.
            if (!state.highFidelity) seen.insert(p);
        }
    }
    EXPECT_EQ(seen.size(), 15u);  // every whole period turns up
}

TEST(UnitRandom, StaysBelowOneAndRepeatsForASeed)
{
    UnitRandom a;
    UnitRandom b;
    a.Seed(7);
    b.Seed(7);
    for (int k = 0; k < 100000; ++k) {
        const float r = a.Next();
        ASSERT_GE(r, 0.0f);
        // The upper bound is strict because scaling a random integer to a float can round up to
        // exactly 1.
        ASSERT_LT(r, 1.0f);
        ASSERT_EQ(r, b.Next());
    }
}

TEST(PuzzleStateTyping, StoresUnchangedAndReportsChange)
{
    PuzzleState state;
    // Starting a game sets the settings in play to 0, which the first two checks rely on.
    state.NewGame([] { return 0.5f; });
    EXPECT_FALSE(state.ApplyTypedSetting(0, 0.0f));   // 0 on a fresh game
    EXPECT_FALSE(state.ApplyTypedSetting(0, -0.0f));  // "-0" is still 0
    // A typed value is stored as it is, neither cut to a tenth nor forced into 0 to 15, as the 40
    // and -2 below also show.
    EXPECT_TRUE(state.ApplyTypedSetting(0, 3.14f));
    EXPECT_EQ(state.periodSetting[0], 3.14f);
    EXPECT_FALSE(state.ApplyTypedSetting(0, 3.14f));
    EXPECT_TRUE(state.ApplyTypedSetting(1, 40.0f));
    EXPECT_TRUE(state.ApplyTypedSetting(2, -2.0f));
    EXPECT_EQ(state.periodSetting[1], 40.0f);
    EXPECT_EQ(state.periodSetting[2], -2.0f);
    // The setting was -2, so replacing it with 0 counts as a change. A stored NaN would differ
    // from itself and make every later comparison report one.
    EXPECT_TRUE(state.ApplyTypedSetting(2, std::nanf("")));  // NaN counts as no number: 0
    EXPECT_EQ(state.periodSetting[2], 0.0f);
}

TEST(PuzzleStateOptions, WaveCountStaysWithinOneToSix)
{
    PuzzleState state;
    EXPECT_EQ(state.waveCount, 3);
    EXPECT_EQ(state.AddWave(), 4);
    EXPECT_EQ(state.AddWave(), 5);
    EXPECT_EQ(state.AddWave(), 6);
    // At the limit the call changes nothing and returns the count as it stands; RemoveWave does
    // the same at 1.
    EXPECT_EQ(state.AddWave(), 6);
    for (int expected = 5; expected >= 1; --expected) EXPECT_EQ(state.RemoveWave(), expected);
    EXPECT_EQ(state.RemoveWave(), 1);
    // The toggle returns the new state, and a new puzzle starts in standard mode.
    EXPECT_TRUE(state.ToggleFidelity());
    EXPECT_FALSE(state.ToggleFidelity());
}

}  // namespace
}  // namespace kymora
