#pragma once
// Kernels shared by the descriptive statistics, SUBTOTAL and AGGREGATE.

#include <span>
#include <vector>

#include "tavro/functions.hpp"
#include "tavro/value.hpp"

namespace tavro::stats {

enum class Dispersion { VarS, VarP, StdevS, StdevP, DevSq, AveDev };

// Variance, standard deviation, DEVSQ or AVEDEV with scaled deviations around the stable mean.
Value dispersion(std::span<const double> values, Dispersion kind);
// The middle value or the stable mean of the two middle values; "#NUM!" when empty.
Value median(std::vector<double> values);
// The first value (in list order) to reach the highest count above 1; "#N/A" when none repeats.
Value modeSingle(std::span<const double> values);
// k-th largest or smallest (k already truncated); "#NUM!" out of range.
Value kth(std::vector<double> values, double k, bool largest);
// Interpolated percentile of unsorted values; "#NUM!" for k out of range or no values.
Value percentileInc(std::vector<double> values, double k);
Value percentileExc(std::vector<double> values, double k);
// QUARTILE forms: quart must be an integer in range.
Value quartileInc(std::vector<double> values, double quart);
Value quartileExc(std::vector<double> values, double quart);

// Registered by the statistics family.
void registerSubtotalAndAggregate(FunctionRegistry& r);

}  // namespace tavro::stats
