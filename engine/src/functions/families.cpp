/*
 * Fills the registry r by running one family's registration function after another; the functions
 * themselves live in the families' own files. The calls run strictly from top to bottom on the
 * same registry, so a family sees what the calls before it have added. That makes the position of
 * a call part of the behaviour: moving one can change which implementation a name ends up with, or
 * leave a family that reuses earlier entries without them.
 */
#include "functions/families.hpp"

namespace tavro {

// The families in registration order; a later family may replace an earlier implementation.
void registerAllFamilies(FunctionRegistry& r) {
  registerCoreFunctions(r);
  registerSumsAndCounts(r);
  registerAggregationFunctions(r);
  registerMathFunctions(r);
  registerLogicFunctions(r);
  registerInformationFunctions(r);
  registerTextFunctions(r);
  registerRegexFunctions(r);
  registerLookupFunctions(r);
  registerDateTimeFunctions(r);
  registerDynamicArrayFunctions(r);
  registerStatisticsFunctions(r);
  registerRegressionFunctions(r);
  registerDistributionFunctions(r);
  registerAllValueStatistics(r);
  registerHypothesisTestFunctions(r);
  registerProbabilityFunctions(r);
  registerCompatibilityFunctions(r);  // shares the implementations registered above
  registerNumeralFunctions(r);
  registerNumberSystemFunctions(r);
  registerBitwiseFunctions(r);
  registerEngineeringSpecialFunctions(r);
  registerComplexNumberFunctions(r);
  registerMatrixFunctions(r);
  registerFinanceFunctions(r);
  registerDatabaseFunctions(r);
  registerTextFormatFunctions(r);
  registerConvertFunctions(r);
  registerBondFunctions(r);
  registerSecurityFunctions(r);
  registerDepreciationFunctions(r);
  registerInvestmentReturnFunctions(r);
  registerTextValueFunctions(r);
  registerDateTextFunctions(r);
  registerCellInformationFunctions(r);
  registerSheetFunctions(r);
  registerSmoothingForecastFunctions(r);
}

}  // namespace tavro
