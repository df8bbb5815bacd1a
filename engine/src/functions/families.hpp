#pragma once
// One registration function per family; each is defined in its family's file. A new family
// adds its declaration here and its call in families.cpp.

#include "tavro/functions.hpp"

namespace tavro {

void registerCoreFunctions(FunctionRegistry& r);  // core.cpp: ISOMITTED
void registerSumsAndCounts(
    FunctionRegistry& r);  // sums_counts.cpp: SUM, COUNT, COUNTA, AVERAGE, AVG
void registerAggregationFunctions(FunctionRegistry& r);   // aggregation.cpp
void registerMathFunctions(FunctionRegistry& r);          // math.cpp (mathematics and trigonometry)
void registerLogicFunctions(FunctionRegistry& r);         // logic.cpp
void registerInformationFunctions(FunctionRegistry& r);   // information.cpp
void registerTextFunctions(FunctionRegistry& r);          // text.cpp
void registerRegexFunctions(FunctionRegistry& r);         // regex.cpp
void registerLookupFunctions(FunctionRegistry& r);        // lookup.cpp
void registerDateTimeFunctions(FunctionRegistry& r);      // datetime.cpp
void registerDynamicArrayFunctions(FunctionRegistry& r);  // dynamic_arrays.cpp
void registerStatisticsFunctions(FunctionRegistry& r);    // statistics.cpp
void registerRegressionFunctions(FunctionRegistry& r);    // regression.cpp
void registerDistributionFunctions(FunctionRegistry& r);  // distributions.cpp
void registerAllValueStatistics(FunctionRegistry& r);  // statistics_all_values.cpp (AVERAGEA, ...)
void registerHypothesisTestFunctions(FunctionRegistry& r);  // hypothesis_tests.cpp
void registerProbabilityFunctions(FunctionRegistry& r);     // probability_functions.cpp
void registerCompatibilityFunctions(
    FunctionRegistry& r);                            // compatibility.cpp (older statistical names)
void registerNumeralFunctions(FunctionRegistry& r);  // roman_and_bases.cpp
void registerNumberSystemFunctions(FunctionRegistry& r);  // number_systems.cpp (BIN2DEC, ...)
void registerBitwiseFunctions(FunctionRegistry& r);       // bitwise.cpp
void registerEngineeringSpecialFunctions(
    FunctionRegistry& r);                                  // engineering_special.cpp (ERF, BESSEL*)
void registerComplexNumberFunctions(FunctionRegistry& r);  // complex_numbers.cpp
void registerMatrixFunctions(FunctionRegistry& r);         // matrices.cpp
void registerFinanceFunctions(FunctionRegistry& r);        // finance.cpp
void registerDatabaseFunctions(FunctionRegistry& r);       // database.cpp
void registerTextFormatFunctions(FunctionRegistry& r);     // text_format.cpp (TEXT)
void registerConvertFunctions(FunctionRegistry& r);        // convert.cpp
void registerBondFunctions(FunctionRegistry& r);           // bonds.cpp
void registerSecurityFunctions(FunctionRegistry& r);       // securities.cpp
void registerDepreciationFunctions(FunctionRegistry& r);   // depreciation.cpp
void registerInvestmentReturnFunctions(FunctionRegistry& r);  // investment_returns.cpp
void registerTextValueFunctions(FunctionRegistry& r);         // text_values.cpp
void registerDateTextFunctions(FunctionRegistry& r);          // date_text.cpp
void registerCellInformationFunctions(FunctionRegistry& r);   // information_cell.cpp
void registerSheetFunctions(FunctionRegistry& r);  // sheet_info.cpp (SHEET, SHEETS, TRIMRANGE)
void registerSmoothingForecastFunctions(
    FunctionRegistry& r);  // smoothing_forecast.cpp (FORECAST.ETS*)

}  // namespace tavro
