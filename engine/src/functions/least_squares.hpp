#pragma once
// Multiple linear least squares with rank detection, for LINEST and TREND.

#include <optional>
#include <vector>

#include "tavro/value.hpp"

namespace tavro::regression {

struct LeastSquaresInput {
  std::vector<double> y;                    // n observations
  std::vector<std::vector<double>> x;       // p predictors, each n values
  bool constant = true;
};

struct LeastSquaresFit {
  std::vector<double> coef;     // per predictor (0 for rejected ones)
  std::vector<double> coefSe;   // per predictor (0 for rejected ones); meaningful when df > 0
  double intercept = 0;
  double interceptSe = 0;
  double sse = 0, ssreg = 0, rSquared = 0;
  double df = 0;
  size_t acceptedPredictors = 0;
};

// The fit, or the error value ("#NUM!" for rank or size failures).
struct LeastSquaresResult {
  std::optional<Value> error;
  LeastSquaresFit fit;
};

LeastSquaresResult fitLeastSquares(const LeastSquaresInput& input);

}  // namespace tavro::regression
