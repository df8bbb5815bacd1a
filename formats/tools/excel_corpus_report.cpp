// Imports every workbook of a folder of files saved by Excel, evaluates their formulas and
// reports how often the result agrees with the value Excel saved, per file and per function.
// Usage: tavro-excel-corpus-report FOLDER [--mismatches]
//
// Each imported document is loaded into the workbook model and its formulas are evaluated by
// the calculation engine, as the editor would (spills, names and cross-sheet references
// included). The values Excel saved are taken from the import before loading.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/formula.hpp"
#include "tavro/model/workbook_model.hpp"

namespace {

using tavro::CellPoint;
using tavro::Value;
using tavro::model::JsonValue;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

Value storedValue(const JsonValue* v) {
  if (v == nullptr || v->isNull()) return tavro::Blank{};
  if (v->isNumber()) return v->asNumber();
  if (v->isBool()) return v->asBool();
  if (v->isString()) {
    if (auto code = tavro::errorCodeFromText(v->asString())) return tavro::makeError(*code);
    return v->asString();
  }
  return tavro::Blank{};
}

struct Cell {
  Value value;  // Excel's saved value (for formula cells: the result to compare with)
  std::string formula;
};

struct SheetCells {
  std::string name;
  std::map<std::pair<int32_t, int32_t>, Cell> cells;
};

bool agrees(const Value& result, const Value& saved) {
  // A cell holding an array shows its first element.
  Value ours = result;
  if (const auto* array = std::get_if<tavro::ArrayPtr>(&result)) {
    ours = *array && !(*array)->values.empty() ? (*array)->values[0] : Value(tavro::Blank{});
  }
  if (tavro::isNumber(saved)) {
    if (!tavro::isNumber(ours)) return false;
    const double a = std::get<double>(ours);
    const double b = std::get<double>(saved);
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
  }
  if (tavro::isBlank(saved)) {
    return tavro::isBlank(ours) || (tavro::isText(ours) && std::get<std::string>(ours).empty());
  }
  return tavro::sameValue(ours, saved);
}

std::string describe(const Value& v) {
  if (tavro::isBlank(v)) return "(blank)";
  if (tavro::isNumber(v)) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", std::get<double>(v));
    return text;
  }
  if (tavro::isBool(v)) return std::get<bool>(v) ? "TRUE" : "FALSE";
  if (tavro::isText(v)) return "\"" + std::get<std::string>(v) + "\"";
  if (std::holds_alternative<tavro::Error>(v)) {
    return std::string(tavro::errorCodeText(std::get<tavro::Error>(v).code));
  }
  return "(other)";
}

// Function names called in a formula (outside strings).
std::set<std::string> functionsOf(std::string_view formula) {
  std::set<std::string> names;
  bool inString = false;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    if (c == '"') inString = !inString;
    if (inString) continue;
    const bool word = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_';
    if (word && start == std::string_view::npos) start = i;
    if (!word) {
      if (c == '(' && start != std::string_view::npos) {
        names.insert(upper(formula.substr(start, i - start)));
      }
      start = std::string_view::npos;
    }
  }
  return names;
}

struct Tally {
  long agreed = 0;
  long total = 0;
};

std::string percent(const Tally& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%5.1f%%", t.total == 0 ? 100.0 : 100.0 * t.agreed / t.total);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const bool showMismatches = argc == 3 && std::string_view(argv[2]) == "--mismatches";
  if (argc != 2 && !showMismatches) {
    std::fprintf(stderr, "usage: %s FOLDER [--mismatches]\n", argv[0]);
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (entry.path().extension() == ".xlsx") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::map<std::string, Tally> byFunction;
  Tally overall;
  int failedImports = 0;
  std::printf("%-55s %8s %8s %7s\n", "workbook", "formulas", "agree", "share");
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    tavro::formats::ImportOptions options;
    options.keepSavedFormulaValues = true;
    const auto result = tavro::formats::importSpreadsheet(
        bytes.str(), tavro::formats::SpreadsheetKind::Xlsx, path.stem().string(), options);
    const std::string label = std::filesystem::relative(path, argv[1]).string();
    if (!result.ok) {
      std::printf("%-55s import failed: %s\n", label.c_str(), result.error.c_str());
      ++failedImports;
      continue;
    }
    std::vector<SheetCells> sheets;
    for (const auto& sheet : result.document.get("sheets")->asArray()) {
      SheetCells cells{sheet.get("name")->asString(), {}};
      for (const auto& triple : sheet.get("cells")->asArray()) {
        const auto& items = triple.asArray();
        const JsonValue& record = items[2];
        Cell cell;
        cell.value = storedValue(record.get("v"));
        if (const auto* f = record.get("f")) cell.formula = f->asString();
        cells.cells[{static_cast<int32_t>(items[0].asNumber()),
                     static_cast<int32_t>(items[1].asNumber())}] = std::move(cell);
      }
      sheets.push_back(std::move(cells));
    }
    tavro::model::WorkbookModel model;
    const auto loaded = model.loadDocument(result.document);
    if (!loaded.ok) {
      std::printf("%-55s not loaded: %s\n", label.c_str(), loaded.failure.c_str());
      ++failedImports;
      continue;
    }
    const std::vector<std::string> sheetIds = model.sheetIds();
    tavro::calc::CalculationEngine engine(&model);
    Tally file;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
      std::vector<std::pair<CellPoint, std::string>> formulas;
      for (const auto& [key, cell] : sheets[s].cells) {
        if (!cell.formula.empty()) formulas.push_back({{key.first, key.second}, cell.formula});
      }
      for (const auto& [point, formula] : formulas) {
        const Value saved = sheets[s].cells[{point.row, point.col}].value;
        const Value ours = s < sheetIds.size()
                               ? engine.evaluateCell(sheetIds[s], point.row, point.col)
                               : tavro::makeError(tavro::ErrorCode::Ref);
        const bool ok = agrees(ours, saved);
        if (!ok && showMismatches) {
          std::printf("  %s!R%dC%d %s: %s, Excel %s\n", sheets[s].name.c_str(), point.row + 1,
                      point.col + 1, formula.c_str(), describe(ours).c_str(),
                      describe(saved).c_str());
        }
        file.total++;
        file.agreed += ok ? 1 : 0;
        for (const auto& name : functionsOf(formula)) {
          byFunction[name].total++;
          byFunction[name].agreed += ok ? 1 : 0;
        }
      }
    }
    overall.total += file.total;
    overall.agreed += file.agreed;
    std::printf("%-55s %8ld %8ld %7s\n", label.c_str(), file.total, file.agreed,
                percent(file).c_str());
  }
  std::printf("\n%-40s %8s %8s %7s\n", "function", "formulas", "agree", "share");
  for (const auto& [name, tally] : byFunction) {
    std::printf("%-40s %8ld %8ld %7s\n", name.c_str(), tally.total, tally.agreed,
                percent(tally).c_str());
  }
  std::printf("\n%zu workbooks, %d failed to import; %ld of %ld formulas agree with Excel (%s)\n",
              files.size(), failedImports, overall.agreed, overall.total, percent(overall).c_str());
  return failedImports == 0 ? 0 : 1;
}
