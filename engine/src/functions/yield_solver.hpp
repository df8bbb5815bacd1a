#pragma once
// Finds the yield at which a price function that falls as the yield rises meets a target
// price: the root is bracketed first, then narrowed by Newton steps kept inside the bracket.
#include <cmath>
#include <optional>

namespace tavro {

template <typename Price>
std::optional<double> solveYield(Price price, double target, double guess, double lowest) {
  auto gap = [&](double y) { return price(y) - target; };  // falls as y rises
  double lo = std::fmax(guess, lowest), hi = lo;
  double glo = gap(lo);
  if (!std::isfinite(glo)) return std::nullopt;
  if (glo == 0) return lo;
  double ghi = glo;
  if (glo > 0) {
    double step = 0.1;
    for (int i = 0; i < 200 && ghi > 0; ++i, step *= 2) {
      lo = hi;
      glo = ghi;
      hi = lo + step;
      ghi = gap(hi);
      if (!std::isfinite(ghi)) return std::nullopt;
    }
    if (ghi > 0) return std::nullopt;
  } else {
    for (int i = 0; i < 200 && glo < 0; ++i) {
      hi = lo;
      ghi = glo;
      lo = lowest + (lo - lowest) / 2;
      glo = gap(lo);
      if (!std::isfinite(glo)) return std::nullopt;
    }
    if (glo < 0) return std::nullopt;
  }
  double y = (lo + hi) / 2;
  for (int i = 0; i < 300; ++i) {
    double g = gap(y);
    if (!std::isfinite(g)) return std::nullopt;
    if (g == 0) return y;
    if (g > 0)
      lo = y;
    else
      hi = y;
    double h = std::fmax(1e-7, std::fabs(y) * 1e-6);
    double slope = (gap(y + h) - gap(y - h)) / (2 * h);
    double next = slope < 0 && std::isfinite(slope) ? y - g / slope : (lo + hi) / 2;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;
    if (std::fabs(next - y) <= 1e-15 * std::fmax(1.0, std::fabs(y)) ||
        hi - lo <= 1e-15 * std::fmax(1.0, std::fabs(y)))
      return next;
    y = next;
  }
  return y;
}

}  // namespace tavro
