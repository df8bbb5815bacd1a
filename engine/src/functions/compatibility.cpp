// Family: the older names of the statistical functions. Most mean exactly what a newer function
// means and share its implementation; the others fix an argument of the newer function (always
// cumulative, or a tails count instead of separate functions).
#include <cmath>

#include "functions/families.hpp"
#include "functions/forwarding.hpp"

namespace tavro {

namespace {

Value valueError() {
  return makeError(ErrorCode::Value);
}

// NORMSDIST (z): the cumulative standard normal distribution.
Value normsdistFn(CallContext& call) {
  if (call.count() != 1) return valueError();
  return callBuiltin(call, "NORM.S.DIST", {call.arg(0), Value(true)});
}

// LOGNORMDIST (x, mean, sd): cumulative only.
Value lognormdistFn(CallContext& call) {
  if (call.count() != 3) return valueError();
  return callBuiltin(call, "LOGNORM.DIST", {call.arg(0), call.arg(1), call.arg(2), Value(true)});
}

// BETADIST (x, alpha, beta, A = 0, B = 1): cumulative only.
Value betadistFn(CallContext& call) {
  if (call.count() < 3 || call.count() > 5) return valueError();
  std::vector<Value> args{call.arg(0), call.arg(1), call.arg(2), Value(true)};
  for (size_t i = 3; i < call.count(); ++i) args.push_back(call.arg(i));
  return callBuiltin(call, "BETA.DIST", args);
}

// TDIST (x, df, tails): x must not be negative; tails (truncated) 1 or 2.
Value tdistFn(CallContext& call) {
  if (call.count() != 3) return valueError();
  NumberOrError x = call.number(0);
  if (!x.ok()) return *x.error;
  NumberOrError df = call.number(1);
  if (!df.ok()) return *df.error;
  NumberOrError tails = call.number(2);
  if (!tails.ok()) return *tails.error;
  double t = std::trunc(tails.number);
  if (x.number < 0 || (t != 1 && t != 2)) return makeError(ErrorCode::Num);
  return callBuiltin(call, t == 1 ? "T.DIST.RT" : "T.DIST.2T", {Value(x.number), Value(df.number)});
}

// HYPGEOMDIST (sampleS, sampleN, populationS, populationN) and NEGBINOMDIST (f, s, p): the
// probability of exactly that outcome, never cumulative.
Value hypgeomdistFn(CallContext& call) {
  if (call.count() != 4) return valueError();
  return callBuiltin(call, "HYPGEOM.DIST",
                     {call.arg(0), call.arg(1), call.arg(2), call.arg(3), Value(false)});
}

Value negbinomdistFn(CallContext& call) {
  if (call.count() != 3) return valueError();
  return callBuiltin(call, "NEGBINOM.DIST", {call.arg(0), call.arg(1), call.arg(2), Value(false)});
}

// Older names whose meaning and arguments are those of the newer function.
constexpr std::pair<std::string_view, std::string_view> kSameAs[] = {
    {"STDEV", "STDEV.S"},
    {"STDEVP", "STDEV.P"},
    {"VAR", "VAR.S"},
    {"VARP", "VAR.P"},
    {"RANK", "RANK.EQ"},
    {"PERCENTILE", "PERCENTILE.INC"},
    {"QUARTILE", "QUARTILE.INC"},
    {"MODE", "MODE.SNGL"},
    {"PERCENTRANK", "PERCENTRANK.INC"},
    {"NORMDIST", "NORM.DIST"},
    {"NORMINV", "NORM.INV"},
    {"NORMSINV", "NORM.S.INV"},
    {"BINOMDIST", "BINOM.DIST"},
    {"CRITBINOM", "BINOM.INV"},
    {"POISSON", "POISSON.DIST"},
    {"EXPONDIST", "EXPON.DIST"},
    {"GAMMADIST", "GAMMA.DIST"},
    {"GAMMAINV", "GAMMA.INV"},
    {"BETAINV", "BETA.INV"},
    {"CHIDIST", "CHISQ.DIST.RT"},
    {"CHIINV", "CHISQ.INV.RT"},
    {"CHITEST", "CHISQ.TEST"},
    {"FDIST", "F.DIST.RT"},
    {"FINV", "F.INV.RT"},
    {"FTEST", "F.TEST"},
    {"TINV", "T.INV.2T"},
    {"TTEST", "T.TEST"},
    {"LOGINV", "LOGNORM.INV"},
    {"WEIBULL", "WEIBULL.DIST"},
    {"ZTEST", "Z.TEST"},
    {"CONFIDENCE", "CONFIDENCE.NORM"},
};

}  // namespace

// Registered after the families whose implementations it shares.
void registerCompatibilityFunctions(FunctionRegistry& r) {
  for (const auto& [older, newer] : kSameAs) {
    const FunctionInfo* info = r.find(newer);
    if (info && info->fn) r.add(older, info->fn, info->flags);
  }
  r.add("NORMSDIST", normsdistFn);
  r.add("LOGNORMDIST", lognormdistFn);
  r.add("BETADIST", betadistFn);
  r.add("TDIST", tdistFn);
  r.add("HYPGEOMDIST", hypgeomdistFn);
  r.add("NEGBINOMDIST", negbinomdistFn);
}

}  // namespace tavro
