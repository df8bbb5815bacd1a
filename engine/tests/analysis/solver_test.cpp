/*
 * Checks the solver through its public calls: linear models by simplex, integer ones by branch and
 * bound, curved ones by the nonlinear search, and the verification of a finished answer. A test
 * fills a Model with callbacks, optionsOf turns it into SolverOptions, and the test adds bounds,
 * variable types or a target where it needs them before calling solve or verifySolution. Successes
 * are compared with optima worked out by hand; failures are told apart by their reason string, so
 * renaming a reason breaks these tests.
 */
#include "tavro/analysis/solver.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavro::analysis;

namespace {

using Fn = std::function<double(std::span<const double>)>;

// lhs and rows run in parallel: lhs[i] computes the left side of the constraint whose relation and
// right side stand in rows[i], so both must be extended together and in the same order.
struct Model {
  Fn objective;
  std::vector<Fn> lhs;
  std::vector<std::pair<Relation, double>> rows;
};

SolverOptions optionsOf(const Model& m, std::vector<double> initial, SolveMode mode, std::string method) {
  SolverOptions o;
  o.method = std::move(method);
  o.mode = mode;
  o.initial = std::move(initial);
  o.evaluateObjective = m.objective;
  // This copy lets the callback own its functions. Some callers pass a temporary such as
  // textbook(), which is gone by the time solve runs, so capturing m by reference would leave the
  // callback reading a destroyed model.
  auto lhs = m.lhs;
  o.evaluateConstraints = [lhs](std::span<const double> x) {
    std::vector<ConstraintValue> out;
    // Only left sides are computed here; the fixed right sides travel in o.constraints, filled
    // below in the same order.
    for (const Fn& f : lhs) out.push_back({f(x), std::nullopt});
    return out;
  };
  for (const auto& [relation, rhs] : m.rows) o.constraints.push_back({relation, rhs});
  return o;
}

// max 3x + 2y under x + y <= 4 and x + 3y <= 6, x, y >= 0.
Model textbook(bool product = false) {
  Model m;
  // Two lambdas never share a type, so both arms are wrapped in Fn to give the conditional
  // operator a common one.
  m.objective = product ? Fn([](auto x) { return x[0] * x[1]; }) : Fn([](auto x) { return 3 * x[0] + 2 * x[1]; });
  m.lhs = {[](auto x) { return x[0] + x[1]; }, [](auto x) { return x[0] + 3 * x[1]; }};
  m.rows = {{Relation::LessEqual, 4}, {Relation::LessEqual, 6}};
  return m;
}

}  // namespace

// The feasible corners give 0 at (0,0), 4 at (0,2), 11 at (3,1) and 12 at (4,0), so the maximum
// lies where the first row binds and the second still has 6 - 4 = 2 to spare.
TEST(SimplexLP, TextbookMaximumWithItsBindingConstraint) {
  SolverOptions o = optionsOf(textbook(), {0, 0}, SolveMode::Max, "simplex");
  o.nonNegative = true;
  const SolverResult r = solve(o);
  ASSERT_TRUE(r.success) << r.reason << " " << r.detail;
  EXPECT_EQ(r.reason, "optimal");
  EXPECT_EQ(r.method, "simplex-lp");
  EXPECT_NEAR(r.values[0], 4, 1e-9);
  EXPECT_NEAR(r.values[1], 0, 1e-9);
  EXPECT_NEAR(r.objective, 12, 1e-9);
  ASSERT_TRUE(r.sensitivity);
  ASSERT_EQ(r.sensitivity->constraints.size(), 2u);
  EXPECT_TRUE(r.sensitivity->constraints[0].binding);
  EXPECT_FALSE(r.sensitivity->constraints[1].binding);
  // Raising the first limit from 4 to 5 moves the optimum to (5,0) and the objective from 12 to
  // 15, hence 3 per unit.
  EXPECT_NEAR(r.sensitivity->constraints[0].shadowPrice, 3, 1e-6);
  EXPECT_NEAR(r.sensitivity->constraints[1].slack, 2, 1e-9);
  // y sits at its lower bound; raising it trades 3 for 2 per unit.
  EXPECT_NEAR(r.sensitivity->variables[1].reducedCost, -1, 1e-6);
  EXPECT_EQ(r.sensitivity->variables[0].reducedCost, 0);
}

// From the start (0,0) a step in x alone or y alone leaves x*y at 0, so the product shows only
// when both move: (1,1) gives 1. The rows stay linear, which is why the detail must name the
// objective.
TEST(SimplexLP, ProductObjectiveIsNotLinear) {
  SolverOptions o = optionsOf(textbook(true), {0, 0}, SolveMode::Max, "simplex");
  o.nonNegative = true;
  const SolverResult r = solve(o);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reason, "non-linear-model");
  EXPECT_EQ(r.detail, "objective");
}

// The start (0,0) violates all three rows, so simplex has to find a feasible point first. At the
// optimum (3,1) the rows give 34, 20 and 12: the last two bind and the first is slack.
TEST(SimplexLP, DietMinimumWithGreaterEqualRows) {
  Model m;
  m.objective = [](auto x) { return 0.6 * x[0] + x[1]; };
  m.lhs = {[](auto x) { return 10 * x[0] + 4 * x[1]; }, [](auto x) { return 5 * x[0] + 5 * x[1]; },
           [](auto x) { return 2 * x[0] + 6 * x[1]; }};
  m.rows = {{Relation::GreaterEqual, 20}, {Relation::GreaterEqual, 20}, {Relation::GreaterEqual, 12}};
  SolverOptions o = optionsOf(m, {0, 0}, SolveMode::Min, "simplex");
  o.nonNegative = true;
  const SolverResult r = solve(o);
  ASSERT_TRUE(r.success) << r.reason;
  EXPECT_NEAR(r.values[0], 3, 1e-9);
  EXPECT_NEAR(r.values[1], 1, 1e-9);
  EXPECT_NEAR(r.objective, 2.8, 1e-9);
}

TEST(SimplexLP, FreeVariablesAndEqualityTarget) {
  // x - y = 3 with both free, mode value: x + y reaches 1.
  Model m;
  m.objective = [](auto x) { return x[0] + x[1]; };
  m.lhs = {[](auto x) { return x[0] - x[1]; }};
  m.rows = {{Relation::Equal, 3}};
  // nonNegative stays unset because the answer needs y = -1. A value search has no optimum to
  // analyse, so no sensitivity is expected.
  SolverOptions o = optionsOf(m, {0, 0}, SolveMode::Value, "simplex");
  o.target = 1;
  const SolverResult r = solve(o);
  ASSERT_TRUE(r.success) << r.reason;
  EXPECT_NEAR(r.values[0], 2, 1e-9);
  EXPECT_NEAR(r.values[1], -1, 1e-9);
  EXPECT_FALSE(r.sensitivity);
}

TEST(SimplexLP, InfeasibleAndUnbounded) {
  Model m;
  m.objective = [](auto x) { return x[0]; };
  m.lhs = {[](auto x) { return x[0]; }, [](auto x) { return x[0]; }};
  m.rows = {{Relation::GreaterEqual, 5}, {Relation::LessEqual, 3}};
  EXPECT_EQ(solve(optionsOf(m, {0}, SolveMode::Max, "simplex")).reason, "infeasible");
  Model open;
  open.objective = [](auto x) { return x[0]; };
  // With no rows and only a lower bound of 0, nothing stops x from growing.
  SolverOptions o = optionsOf(open, {0}, SolveMode::Max, "simplex");
  o.nonNegative = true;
  EXPECT_EQ(solve(o).reason, "unbounded");
}

TEST(SimplexLP, BoundsAboveEachOtherAreRefused) {
  Model m;
  m.objective = [](auto x) { return x[0]; };
  SolverOptions o = optionsOf(m, {0}, SolveMode::Max, "simplex");
  o.lower = {std::optional<double>(5)};
  o.upper = {std::optional<double>(1)};
  EXPECT_EQ(solve(o).reason, "infeasible-bounds");
}

// The relaxation ends at x = 3.5, which splits into x <= 3 and x >= 4; the second breaks 2x <= 7.
// The integer result is compared exactly, so 2.9999999 would not pass.
TEST(BranchAndBound, IntegerUnderHalfBound) {
  Model m;
  m.objective = [](auto x) { return x[0]; };
  m.lhs = {[](auto x) { return 2 * x[0]; }};
  m.rows = {{Relation::LessEqual, 7}};
  SolverOptions o = optionsOf(m, {0}, SolveMode::Max, "simplex");
  o.nonNegative = true;
  o.variableTypes = {VariableType::Integer};
  const SolverResult r = solve(o);
  ASSERT_TRUE(r.success) << r.reason;
  EXPECT_EQ(r.values[0], 3);
  EXPECT_NEAR(*r.relaxationObjective, 3.5, 1e-9);
  EXPECT_EQ(r.nodes, 3);  // root, the lower branch (optimal), the upper branch (infeasible)
}

// No bounds are set, so the Binary type alone must keep each variable within 0 and 1. The best
// pair weighs 4 + 6 = 10 and is worth 23; the other pairs reach 17 and 20, and all three weigh 13.
TEST(BranchAndBound, BinaryKnapsack) {
  Model m;
  m.objective = [](auto x) { return 10 * x[0] + 13 * x[1] + 7 * x[2]; };
  m.lhs = {[](auto x) { return 4 * x[0] + 6 * x[1] + 3 * x[2]; }};
  m.rows = {{Relation::LessEqual, 10}};
  SolverOptions o = optionsOf(m, {0, 0, 0}, SolveMode::Max, "simplex");
  o.variableTypes = {VariableType::Binary, VariableType::Binary, VariableType::Binary};
  const SolverResult r = solve(o);
  ASSERT_TRUE(r.success) << r.reason;
  EXPECT_EQ(r.values, (std::vector<double>{1, 1, 0}));
  EXPECT_NEAR(r.objective, 23, 1e-9);
}

// The NaN target must surface under its own reason although the integer type sends the model
// through branching.
TEST(BranchAndBound, PassesOnTheRootsOwnFailure) {
  Model m;
  m.objective = [](auto x) { return x[0]; };
  SolverOptions o = optionsOf(m, {0}, SolveMode::Value, "simplex");
  o.target = std::numeric_limits<double>::quiet_NaN();
  o.variableTypes = {VariableType::Integer};
  EXPECT_EQ(solve(o).reason, "invalid-target");
}

TEST(BranchAndBound, NodeLimitWithoutIncumbent) {
  // 2x = 1 has no integer solution; the search splits forever until the limit.
  Model m;
  m.objective = [](auto x) { return x[0] + x[1]; };
  // Integers make this left side even, so it can't equal 1, while fractions such as x = 0.5, y = 0
  // satisfy it. Relaxations therefore keep succeeding without ever yielding an integer point.
  m.lhs = {[](auto x) { return 2 * x[0] - 2 * x[1]; }};
  m.rows = {{Relation::Equal, 1}};
  SolverOptions o = optionsOf(m, {0, 0}, SolveMode::Max, "simplex");
  o.lower = {0.0, 0.0};
  o.upper = {100.0, 100.0};
  o.variableTypes = {VariableType::Integer, VariableType::Integer};
  o.maxNodes = 20;
  const SolverResult r = solve(o);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reason, "node-limit");
}

TEST(Nonlinear, UnconstrainedQuadraticMinimum) {
  Model m;
  m.objective = [](auto x) { return (x[0] - 3) * (x[0] - 3) + (x[1] + 1) * (x[1] + 1); };
  const SolverResult r = solve(optionsOf(m, {0, 0}, SolveMode::Min, "nonlinear"));
  ASSERT_TRUE(r.success) << r.reason;
  EXPECT_EQ(r.method, "nonlinear");
  EXPECT_NEAR(r.values[0], 3, 1e-5);
  EXPECT_NEAR(r.values[1], -1, 1e-5);
}

// Along x + y = 2, moving d away from (1,1) raises the objective by only 2d², so the coordinates
// get a looser tolerance than the constraint itself.
TEST(Nonlinear, ConstrainedByPenalty) {
  Model m;
  m.objective = [](auto x) { return x[0] * x[0] + x[1] * x[1]; };
  m.lhs = {[](auto x) { return x[0] + x[1]; }};
  m.rows = {{Relation::GreaterEqual, 2}};
  const SolverResult r = solve(optionsOf(m, {3, 0}, SolveMode::Min, "nonlinear"));
  ASSERT_TRUE(r.success) << r.reason;
  EXPECT_NEAR(r.values[0], 1, 1e-3);
  EXPECT_NEAR(r.values[1], 1, 1e-3);
  ASSERT_EQ(r.verifiedConstraints.size(), 1u);
  EXPECT_GE(r.verifiedConstraints[0].lhs, 2 - 1e-6);
}

TEST(Nonlinear, ValueModeReachesItsTarget) {
  Model m;
  m.objective = [](auto x) { return x[0] * x[0] * x[0]; };
  SolverOptions o = optionsOf(m, {1}, SolveMode::Value, "nonlinear");
  o.target = 8;
  const SolverResult r = solve(o);
  ASSERT_TRUE(r.success) << r.reason;
  EXPECT_NEAR(r.values[0], 2, 1e-6);
}

// The minimum (1,1) lies at the end of a curved valley, and the start has a value of 24.2. Twenty
// iterations are too few, yet the point reached so far must still be returned.
TEST(Nonlinear, IterationLimitIsNotASuccess) {
  Model m;
  m.objective = [](auto x) { return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2); };
  SolverOptions o = optionsOf(m, {-1.2, 1}, SolveMode::Min, "nonlinear");
  o.maxIterations = 20;
  const SolverResult r = solve(o);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reason, "iteration-limit");
  EXPECT_EQ(r.iterations, 20);
  EXPECT_EQ(r.values.size(), 2u);
}

TEST(Nonlinear, IntegerVariablesAreRefused) {
  Model m;
  m.objective = [](auto x) { return x[0] * x[0]; };
  SolverOptions o = optionsOf(m, {1}, SolveMode::Min, "nonlinear");
  o.variableTypes = {VariableType::Integer};
  EXPECT_EQ(solve(o).reason, "nonlinear-integer");
}

TEST(Nonlinear, StopsWhenAsked) {
  Model m;
  m.objective = [](auto x) { return std::pow(x[0] - 7, 2); };
  SolverOptions o = optionsOf(m, {0}, SolveMode::Min, "nonlinear");
  // This first answers true for iteration 4, so the result must count just the 3 iterations before
  // it.
  o.shouldStop = [](int iteration) { return iteration > 3; };
  const SolverResult r = solve(o);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reason, "stopped");
  EXPECT_EQ(r.iterations, 3);
}

// Verification evaluates the objective again at the proposed values: x = 2 gives 2, not the
// claimed 2.5, so a result marked successful is turned down.
TEST(Verification, RejectsAChangedObjective) {
  Model m;
  m.objective = [](auto x) { return x[0]; };
  SolverOptions o = optionsOf(m, {0}, SolveMode::Min, "nonlinear");
  SolverResult proposed;
  proposed.success = true;
  proposed.values = {2};
  proposed.objective = 2.5;
  const SolverResult r = verifySolution(o, proposed);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reason, "objective-mismatch");
  EXPECT_EQ(r.detail, "objective");
}

TEST(Verification, RefusalsTable) {
  Model m;
  m.objective = [](auto x) { return x[0]; };
  m.lhs = {[](auto x) { return x[0]; }};
  m.rows = {{Relation::LessEqual, 1}};
  // Each refused row breaks one rule: no value for the single variable, a fraction for an integer,
  // or 2 against a limit of 1. The last row sits exactly on the limit and must pass.
  struct Case {
    std::vector<double> values;
    double objective;
    VariableType type;
    const char* reason;
  } cases[] = {
      {{}, 0, VariableType::Continuous, "invalid-solution"},
      {{0.5}, 0.5, VariableType::Integer, "invalid-solution"},
      {{2}, 2, VariableType::Continuous, "constraint-violation"},
      {{1}, 1, VariableType::Continuous, "optimal"},
  };
  for (const Case& c : cases) {
    SolverOptions o = optionsOf(m, {0}, SolveMode::Max, "simplex");
    o.variableTypes = {c.type};
    SolverResult proposed;
    proposed.success = true;
    proposed.reason = "optimal";
    proposed.values = c.values;
    proposed.objective = c.objective;
    EXPECT_EQ(verifySolution(o, proposed).reason, c.reason) << c.objective;
  }
}

TEST(ConstraintViolation, ByRelation) {
  EXPECT_EQ(constraintViolation(5, Relation::LessEqual, 4, 0), 1);
  EXPECT_EQ(constraintViolation(3, Relation::GreaterEqual, 4, 0), 1);
  // The last argument is a tolerance taken off the gap: |3 - 4| - 0.5 = 0.5.
  EXPECT_EQ(constraintViolation(3, Relation::Equal, 4, 0.5), 0.5);
  EXPECT_EQ(constraintViolation(3, Relation::LessEqual, 4, 0), 0);
  // Comparisons with NaN are false, so a plain check could take it for satisfied; infinity makes
  // it the worst violation instead.
  EXPECT_TRUE(std::isinf(constraintViolation(std::nan(""), Relation::Equal, 4, 0)));
}
