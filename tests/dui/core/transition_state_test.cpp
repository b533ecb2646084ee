/*
 * Checks TransitionState, which counts animation frames and can swap in its own interval for one
 * play. Arm takes a frame count with an optional interval and kind, and arms only when the frame
 * count and an interval (given, or set before) are both non-zero. Finish gives back the interval
 * saved at the first Arm. Step advances the frame and answers true on the last one, and Finish
 * returns the frame to zero.
 */
#include "dui/core/transition_state.h"

#include <optional>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

struct ArmCase {
  const char* name;
  int setInterval;                 // before arming
  int frames;
  std::optional<int> interval;
  std::optional<int> kind;
  bool armed;                      // after arming
  int armedInterval;
  int kindAfter;
  int intervalAfterFinish;         // the interval the transition gave back
};

class TransitionArmTest : public ::testing::TestWithParam<ArmCase> {};

TEST_P(TransitionArmTest, ArmsForOnePlayAndGivesTheIntervalBack) {
  const ArmCase& c = GetParam();
  TransitionState state;
  state.Reset(c.setInterval, 0, 1);
  state.Arm(c.frames, c.interval, c.kind);
  EXPECT_EQ(state.Armed(), c.armed);
  EXPECT_EQ(state.Count(), c.armed ? c.frames : 0);
  EXPECT_EQ(state.Kind(), c.kindAfter);
  if (c.armed) {
    EXPECT_EQ(state.Interval(), c.armedInterval);
  }
  state.Finish();
  EXPECT_FALSE(state.Armed());
  EXPECT_EQ(state.Count(), 0);
  EXPECT_EQ(state.Interval(), c.intervalAfterFinish);
}

// In ZeroIntervalGiven the 60 set before is not used when 0 is passed, so nothing arms; in
// NoIntervalAnywhere the kind 3 is still taken though arming fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionArmTest,
    ::testing::Values(
        ArmCase{"OwnInterval", 0, 3, 20, 2, true, 20, 2, 0},
        ArmCase{"IntervalSetBefore", 60, 4, std::nullopt, std::nullopt, true, 60, 1, 60},
        ArmCase{"IntervalReplacedThenRestored", 60, 2, 15, std::nullopt, true, 15, 1, 60},
        ArmCase{"NoIntervalAnywhere", 0, 3, std::nullopt, 3, false, 0, 3, 0},
        ArmCase{"ZeroFramesRestoresAtOnce", 60, 0, 15, std::nullopt, false, 0, 1, 60},
        ArmCase{"ZeroIntervalGiven", 60, 3, 0, std::nullopt, false, 0, 1, 60}),
    [](const ::testing::TestParamInfo<ArmCase>& info) { return info.param.name; });

// The saved interval comes from before the first Arm: Finish restores 60, not the 20 that the
// second Arm replaced.
TEST(TransitionStateTest, ArmingAgainGivesBackTheIntervalFromBeforeTheFirstArm) {
  TransitionState state;
  state.Reset(60, 0, 0);
  state.Arm(3, 20, std::nullopt);
  state.Arm(5, 30, std::nullopt);
  EXPECT_EQ(state.Interval(), 30);
  EXPECT_EQ(state.Count(), 5);
  state.Finish();
  EXPECT_EQ(state.Interval(), 60);
}

TEST(TransitionStateTest, StepsRunUntilTheLastFrameThenFinishResets) {
  TransitionState state;
  state.Reset(10, 3, 0);
  EXPECT_TRUE(state.Running());
  // Reset(10, 3, 0) starts three frames: the first two steps answer false and the third answers
  // true at frame 3.
  EXPECT_FALSE(state.Step());
  EXPECT_FALSE(state.Step());
  EXPECT_TRUE(state.Step());
  EXPECT_EQ(state.Frame(), 3);
  EXPECT_FALSE(state.Running());  // the last frame shows, nothing more to play
  EXPECT_TRUE(state.Armed());
  state.Finish();
  EXPECT_EQ(state.Frame(), 0);
  EXPECT_FALSE(state.Armed());
  EXPECT_EQ(state.Interval(), 10);  // set, not armed: it stays
}

}  // namespace
}  // namespace tandrel
