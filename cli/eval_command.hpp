// `tavro-calc eval FILE [--sheet NAME] [--format csv|json]`: calculates every formula of a
// workbook (.json document, .xlsx, .ods) and prints each sheet's used range with its values.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavro/model/workbook_model.hpp"

namespace tavro::cli {

enum class EvalFormat { Csv, Json };

// The computed values of the sheets (all, or the one named, any case); nothing when no sheet
// has that name. `memoryExceeded`, when given, tells whether results were refused for passing
// the engine's memory budget (they read "#CALC!").
std::optional<std::string> renderEvaluated(const model::WorkbookModel& wb,
                                           std::string_view sheetName, EvalFormat format,
                                           bool* memoryExceeded = nullptr);

// Arguments after "eval". Returns the exit code.
int runEval(std::span<const std::string_view> args, std::FILE* out, std::FILE* err);

}  // namespace tavro::cli
