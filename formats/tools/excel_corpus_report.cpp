// Imports every workbook of a folder of files saved by Excel, evaluates their formulas and
// reports how often the result agrees with the value Excel saved, per file, per family (the
// corpus folder) and per function. Disagreements that follow from this program's own rules
// (the text of logicals, decimal commas in texts, lookups without wildcards, lookups comparing
// texts) and from functions Excel does not know are counted apart, not as faults.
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
  long byRule = 0;   // differences this program's documented rules explain
  long outside = 0;  // functions Excel does not know (it saved "#NAME?")
  void add(const Tally& o) {
    agreed += o.agreed;
    total += o.total;
    byRule += o.byRule;
    outside += o.outside;
  }
};

std::string percent(long part, long whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%5.1f%%", whole == 0 ? 100.0 : 100.0 * part / whole);
  return text;
}
std::string percent(const Tally& t) {
  return percent(t.agreed, t.total);
}
// Agreement among the formulas left once the explained differences are set apart.
std::string percentOfJudged(const Tally& t) {
  return percent(t.agreed, t.total - t.byRule - t.outside);
}

enum class Verdict { Agree, ByRule, Outside, Fault };

// The string literals of a formula.
std::vector<std::string> literalsOf(std::string_view formula) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    if (formula[i] != '"') continue;
    std::string text;
    std::size_t j = i + 1;
    for (; j < formula.size(); ++j) {
      if (formula[j] == '"') {
        if (j + 1 < formula.size() && formula[j + 1] == '"') {
          text += '"';
          ++j;
          continue;
        }
        break;
      }
      text += formula[j];
    }
    out.push_back(std::move(text));
    i = j;
  }
  return out;
}

bool looksNumeric(std::string_view t) {
  bool digit = false;
  for (char c : t) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0)
      digit = true;
    else if (c != '.' && c != ',' && c != '-' && c != '+' && c != ' ' && c != 'e' && c != 'E')
      return false;
  }
  return digit;
}

bool hasDecimalComma(std::string_view t) {
  const auto comma = t.find(',');
  return comma != std::string_view::npos && comma > 0 && comma + 1 < t.size() &&
         std::isdigit(static_cast<unsigned char>(t[comma - 1])) != 0 &&
         std::isdigit(static_cast<unsigned char>(t[comma + 1])) != 0 && looksNumeric(t);
}

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Why a result that differs from Excel's may still be this program's documented behaviour.
Verdict judge(const Value& ours, const Value& saved, std::string_view formula,
              const std::set<std::string>& functions) {
  const auto* savedError = std::get_if<tavro::Error>(&saved);
  if (savedError != nullptr && savedError->code == tavro::ErrorCode::Name) return Verdict::Outside;
  // Logicals turned into text read "true" and "false".
  if (tavro::isText(ours) && tavro::isText(saved) &&
      lowerAscii(std::get<std::string>(ours)) == lowerAscii(std::get<std::string>(saved)))
    return Verdict::ByRule;
  const std::vector<std::string> literals = literalsOf(formula);
  for (const std::string& t : literals)
    if (hasDecimalComma(t)) return Verdict::ByRule;
  const bool classicLookup =
      functions.count("MATCH") || functions.count("VLOOKUP") || functions.count("HLOOKUP");
  const bool anyLookup = classicLookup || functions.count("LOOKUP") || functions.count("XLOOKUP") ||
                         functions.count("XMATCH");
  if (classicLookup)
    for (const std::string& t : literals)
      if (t.find_first_of("*?~") != std::string::npos) return Verdict::ByRule;
  // Lookups compare a number-like text with numbers as text: one finds what the other misses.
  const auto notFound = [](const Value& v) {
    const auto* e = std::get_if<tavro::Error>(&v);
    return e != nullptr && e->code == tavro::ErrorCode::NA;
  };
  if (anyLookup && notFound(ours) != notFound(saved))
    for (const std::string& t : literals)
      if (looksNumeric(t)) return Verdict::ByRule;
  return Verdict::Fault;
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
  std::map<std::string, Tally> byFamily;
  Tally overall;
  int failedImports = 0;
  std::printf("%-55s %8s %8s %7s %6s %7s %7s\n", "workbook", "formulas", "agree", "share", "rules",
              "outside", "judged");
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    tavro::formats::ImportOptions options;
    options.keepSavedFormulaValues = true;
    const auto result = tavro::formats::importSpreadsheet(
        bytes.str(), tavro::formats::SpreadsheetKind::Xlsx, path.stem().string(), options);
    const std::string label = std::filesystem::relative(path, argv[1]).string();
    const auto slash = label.find('/');
    const std::string family = slash == std::string::npos ? "(top level)" : label.substr(0, slash);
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
        const std::set<std::string> functions = functionsOf(formula);
        const Verdict verdict = ok ? Verdict::Agree : judge(ours, saved, formula, functions);
        if (!ok && showMismatches) {
          const char* why = verdict == Verdict::ByRule    ? " [rule]"
                            : verdict == Verdict::Outside ? " [outside]"
                                                          : "";
          std::printf("  %s!R%dC%d %s: %s, Excel %s%s\n", sheets[s].name.c_str(), point.row + 1,
                      point.col + 1, formula.c_str(), describe(ours).c_str(),
                      describe(saved).c_str(), why);
        }
        Tally one;
        one.total = 1;
        one.agreed = ok ? 1 : 0;
        one.byRule = verdict == Verdict::ByRule ? 1 : 0;
        one.outside = verdict == Verdict::Outside ? 1 : 0;
        file.add(one);
        for (const auto& name : functions) byFunction[name].add(one);
      }
    }
    overall.add(file);
    byFamily[family].add(file);
    std::printf("%-55s %8ld %8ld %7s %6ld %7ld %7s\n", label.c_str(), file.total, file.agreed,
                percent(file).c_str(), file.byRule, file.outside, percentOfJudged(file).c_str());
  }
  std::printf("\n%-40s %8s %8s %7s %6s %7s %7s\n", "family", "formulas", "agree", "share", "rules",
              "outside", "judged");
  for (const auto& [name, tally] : byFamily) {
    std::printf("%-40s %8ld %8ld %7s %6ld %7ld %7s\n", name.c_str(), tally.total, tally.agreed,
                percent(tally).c_str(), tally.byRule, tally.outside,
                percentOfJudged(tally).c_str());
  }
  std::printf("\n%-40s %8s %8s %7s %6s %7s %7s\n", "function", "formulas", "agree", "share",
              "rules", "outside", "judged");
  for (const auto& [name, tally] : byFunction) {
    std::printf("%-40s %8ld %8ld %7s %6ld %7ld %7s\n", name.c_str(), tally.total, tally.agreed,
                percent(tally).c_str(), tally.byRule, tally.outside,
                percentOfJudged(tally).c_str());
  }
  std::printf("\n%zu workbooks, %d failed to import; %ld of %ld formulas agree with Excel (%s)\n",
              files.size(), failedImports, overall.agreed, overall.total, percent(overall).c_str());
  std::printf(
      "%ld differ by this program's documented rules, %ld call functions Excel does not "
      "know; %ld of %ld judged formulas agree (%s)\n",
      overall.byRule, overall.outside, overall.agreed,
      overall.total - overall.byRule - overall.outside, percentOfJudged(overall).c_str());
  return failedImports == 0 ? 0 : 1;
}
