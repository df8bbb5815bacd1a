#include "tavro/analysis/goal_seek.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavro::analysis;

namespace {

GoalSeekOptions seek(Function1 f, double target, double initial) {
  GoalSeekOptions o;
  o.evaluate = std::move(f);
  o.target = target;
  o.initial = initial;
  return o;
}

}  // namespace

TEST(GoalSeek, SquareRootOfTwoFromOne) {
  const GoalSeekResult r = goalSeek(seek([](double x) { return x * x; }, 2, 1));
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.reason, "converged");
  EXPECT_NEAR(r.value, std::sqrt(2.0), 1e-7);
  EXPECT_LE(std::fabs(r.error), 1e-7);
}

TEST(GoalSeek, UnreachableTargetEndsAtTheLimitUnsuccessfully) {
  const GoalSeekResult r = goalSeek(seek([](double x) { return x * x; }, -1, 1));
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reason, "iteration-limit");
  EXPECT_EQ(r.iterations, 100);
}

TEST(GoalSeek, NotANumberAtTheStart) {
  const GoalSeekResult r = goalSeek(seek([](double x) { return std::log(x - 5); }, 1, 2));
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reason, "non-finite-objective");
  EXPECT_EQ(r.value, 2);
}

TEST(GoalSeek, StepFunctionIsBracketedAndGivesTheBestPoint) {
  // Jumps from 3 to 13 at x = 3: the target 8 is never met, but the jump is found.
  const GoalSeekResult r = goalSeek(seek([](double x) { return x < 3 ? x : x + 10; }, 8, 0));
  EXPECT_FALSE(r.success);
  EXPECT_NEAR(r.value, 3, 1e-6);
  EXPECT_NEAR(std::fabs(r.error), 5, 1e-6);
}

TEST(GoalSeek, FirstStepFollowsTheInputsScale) {
  // A rate near 0.05 on a wavy function: probing by 1 would jump many waves away and land on a
  // far root; the nearest root is asin(0.5)/10.
  const GoalSeekResult r = goalSeek(seek([](double x) { return std::sin(10 * x); }, 0.5, 0.05));
  EXPECT_TRUE(r.success);
  EXPECT_NEAR(r.value, std::asin(0.5) / 10, 1e-7);
}

TEST(GoalSeek, LinearCellLikeModelWritesFive) {
  const GoalSeekResult r = goalSeek(seek([](double x) { return 2 * x; }, 10, 0));
  EXPECT_TRUE(r.success);
  EXPECT_NEAR(r.value, 5, 1e-9);
}

TEST(GoalSeek, RefusesWithoutFunctionOrFiniteTarget) {
  EXPECT_EQ(goalSeek(GoalSeekOptions{}).reason, "invalid-evaluator");
  EXPECT_EQ(goalSeek(seek([](double x) { return x; }, std::numeric_limits<double>::infinity(), 0)).reason,
            "invalid-target");
}

TEST(GoalSeek, StaysInsideItsBounds) {
  GoalSeekOptions o = seek([](double x) { return x; }, 50, 0);
  o.upper = 10;
  const GoalSeekResult r = goalSeek(o);
  EXPECT_FALSE(r.success);
  EXPECT_LE(r.value, 10);
}

TEST(GoalSeek, ConvexFunctionFromFarBelowDoesNotCreep) {
  // A plain secant inside the bracket keeps one end and crawls towards sqrt(5e6) from below.
  const GoalSeekResult r = goalSeek(seek([](double x) { return x * x + 1; }, 5e6, 1));
  EXPECT_TRUE(r.success) << r.reason << " after " << r.iterations;
  EXPECT_NEAR(r.value, std::sqrt(5e6 - 1), 1e-6);
}
