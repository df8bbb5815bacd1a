// Imports every workbook of a folder of files saved by Excel, evaluates their formulas and
// reports how often the result agrees with the value Excel saved, per file, per family (the
// corpus folder) and per function. Disagreements are classed (corpus_classes.hpp): this
// program's own documented rules, functions outside Excel's documentation, and values no two
// evaluations share are counted apart from faults, with counts per class and the list of
// names that are missing here.
// Usage: tavro-excel-corpus-report [--mismatches] PATH (a folder, or one .xlsx file)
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
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "corpus_classes.hpp"
#include "corpus_files.hpp"
#include "file_isolation.hpp"
#include "tavro/address.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/formula.hpp"
#include "tavro/model/workbook_model.hpp"

namespace {

using tavro::CellPoint;
using tavro::Value;
using tavro::model::JsonValue;

// The cast to unsigned char matters: toupper is undefined for the negative values a plain char may
// hold.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Text that spells an error code becomes an error value, so a saved error is compared as an error
// and not as a string. A missing record and any other JSON kind count as blank.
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
  // Empty for a plain constant; main judges only the cells where it is not.
  std::string formula;
};

struct SheetCells {
  std::string name;
  // Keyed by zero-based row, then column, so a walk goes row by row.
  std::map<std::pair<int32_t, int32_t>, Cell> cells;
};

// The type of the saved value picks the test, which is why the two arguments cannot be swapped.
bool agrees(const Value& result, const Value& saved) {
  // A cell holding an array shows its first element.
  Value ours = result;
  if (const auto* array = std::get_if<tavro::ArrayPtr>(&result)) {
    // A null or empty array counts as blank, so there is no first element to read.
    ours = *array && !(*array)->values.empty() ? (*array)->values[0] : Value(tavro::Blank{});
  }
  if (tavro::isNumber(saved)) {
    if (!tavro::isNumber(ours)) return false;
    const double a = std::get<double>(ours);
    const double b = std::get<double>(saved);
    // The tolerance is relative above 1 and absolute below it: a saved 2000 allows a difference of
    // 2e-6, a saved 0.001 allows 1e-9. A NaN result fails the comparison and so counts as a
    // difference.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
  }
  // Blank and empty text are taken as equal here, since a formula that gives "" can have nothing
  // saved for it.
  if (tavro::isBlank(saved)) {
    return tavro::isBlank(ours) || (tavro::isText(ours) && std::get<std::string>(ours).empty());
  }
  return tavro::sameValue(ours, saved);
}

std::string describe(const Value& v) {
  if (tavro::isBlank(v)) return "(blank)";
  if (tavro::isNumber(v)) {
    char text[40];
    // Fifteen significant digits are enough to show the gap between two finite numbers that
    // agrees() rejects, as its tolerance is far coarser.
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
    // A doubled quote inside a string flips the flag twice and leaves it as it was. The closing
    // quote falls through as a non-word character, which clears any start left from before the
    // string.
    if (c == '"') inString = !inString;
    if (inString) continue;
    const bool word = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_';
    if (word && start == std::string_view::npos) start = i;
    if (!word) {
      // A word is a function name only when "(" follows it directly: "SUM(A1,MAX(2))" gives SUM
      // and MAX, while A1 is dropped at the comma.
      if (c == '(' && start != std::string_view::npos) {
        names.insert(upper(formula.substr(start, i - start)));
      }
      start = std::string_view::npos;
    }
  }
  return names;
}

// Main adds tallies of one formula each, in which at most one of byRule, outside and limit is 1.
// The three can therefore be subtracted from the total without taking a formula off twice.
struct Tally {
  long agreed = 0;
  long total = 0;
  long byRule = 0;   // differences this program's documented rules explain
  long outside = 0;  // functions outside Excel's documentation
  long limit = 0;    // values no two evaluations share (clock, chance, machine)
  void add(const Tally& o) {
    agreed += o.agreed;
    total += o.total;
    byRule += o.byRule;
    outside += o.outside;
    limit += o.limit;
  }
};

// Every running total of the report, as the text a file's child process sends back.
struct Totals {
  // These refer to main's own variables: the child encodes what the loop has just counted, and the
  // parent's decode writes straight into the figures the summary prints. A new total needs a
  // member here and a record in both encode and decode.
  Tally& overall;
  std::map<std::string, Tally>& byFamily;
  std::map<std::string, Tally>& byFunction;
  std::map<std::string, long>& byClass;
  std::map<std::string, long>& missingNames;
  int& failedImports;

  // Writes one record per line, a kind letter first and the name last, so that names may hold
  // spaces: "A 8 10 1 0 0 My folder" is a family with 8 of 10 agreeing and 1 difference by rule. A
  // line break within a name would split its record. The X record has to stay last, because decode
  // takes its presence as proof that the text is complete.
  std::string encode() const {
    std::ostringstream out;
    const auto tally = [&](char kind, const Tally& t, const std::string& name) {
      out << kind << ' ' << t.agreed << ' ' << t.total << ' ' << t.byRule << ' ' << t.outside
          << ' ' << t.limit << ' ' << name << '\n';
    };
    tally('O', overall, "");
    for (const auto& [name, t] : byFamily) tally('A', t, name);
    for (const auto& [name, t] : byFunction) tally('F', t, name);
    for (const auto& [why, n] : byClass) out << "C " << n << ' ' << why << '\n';
    for (const auto& [name, n] : missingNames) out << "M " << n << ' ' << name << '\n';
    out << "X " << failedImports << '\n';
    return out.str();
  }

  // Replaces the totals with the decoded ones; false (and nothing changed) when the text is
  // not whole.
  bool decode(const std::string& text) {
    // Everything is read into locals first, so that each early return leaves the caller's totals
    // untouched.
    Tally o;
    std::map<std::string, Tally> families, functions;
    std::map<std::string, long> classes, missing;
    // Stays negative until an X record is read.
    int failed = -1;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      char kind = 0;
      fields >> kind;
      std::string name;
      if (kind == 'O' || kind == 'A' || kind == 'F') {
        Tally t;
        if (!(fields >> t.agreed >> t.total >> t.byRule >> t.outside >> t.limit)) return false;
        // Drops just the one space encode put before the name; a name that itself starts with a
        // space keeps it.
        fields.get();
        std::getline(fields, name);
        (kind == 'O' ? o : (kind == 'A' ? families : functions)[name]) = t;
      } else if (kind == 'C' || kind == 'M') {
        long n = 0;
        if (!(fields >> n)) return false;
        fields.get();
        std::getline(fields, name);
        (kind == 'C' ? classes : missing)[name] = n;
      } else if (kind == 'X') {
        if (!(fields >> failed)) return false;
      } else {
        return false;
      }
    }
    if (failed < 0) return false;  // cut off before its end
    // The totals are replaced and not added to, because the child was forked with the figures of
    // all earlier files already in its memory. Adding would count those files again.
    overall = o;
    byFamily = std::move(families);
    byFunction = std::move(functions);
    byClass = std::move(classes);
    missingNames = std::move(missing);
    failedImports = failed;
    return true;
  }
};

// An empty whole gives 100.0%, which avoids a division by zero: a workbook without formulas has
// nothing that disagrees.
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
  // With 90 agreeing out of 100, 4 by rule, 3 outside and 1 at a limit, this is 90 of 92, or
  // 97.8%, where the plain share is 90.0%.
  return percent(t.agreed, t.total - t.byRule - t.outside - t.limit);
}

// The cells a formula refers to by A1 references (with an optional sheet), ranges included
// up to a limit, with the values Excel saved in them.
struct CellAt {
  // An index into the vector of sheets, in the order of the imported document.
  std::size_t sheet;
  int32_t row, col;
  // Gives the strict order that std::map needs to use a position as its key.
  bool operator<(const CellAt& o) const {
    return std::tie(sheet, row, col) < std::tie(o.sheet, o.row, o.col);
  }
};

// Scans the text from left to right without a full parse, so a defined name is not followed to its
// cells. A reference without a sheet name belongs to sheet `own`. Cells with no saved record are
// left out of the result, and `positions`, when given, matches the result entry by entry.
std::vector<Value> referencedValues(std::string_view formula, const std::vector<SheetCells>& sheets,
                                    std::size_t own, bool* blankReference = nullptr,
                                    std::vector<CellAt>* positions = nullptr) {
  std::vector<Value> out;
  // Sheet names are matched without regard to case. For an unknown name the reference is still
  // stepped over but adds no values.
  const auto sheetIndex = [&](std::string_view name) -> std::optional<std::size_t> {
    if (name.empty()) return own;
    for (std::size_t i = 0; i < sheets.size(); ++i)
      if (upper(sheets[i].name) == upper(name)) return i;
    return std::nullopt;
  };
  // Reads a cell name at i: letters then digits, "$" allowed before either.
  const auto cellAt = [&](std::size_t& i, int32_t& row, int32_t& col) {
    // Works on a copy of the position; callers in turn pass a copy of theirs, so a failed attempt
    // leaves the scan where it was.
    std::size_t j = i;
    if (j < formula.size() && formula[j] == '$') ++j;
    std::size_t letters = j;
    while (j < formula.size() && std::isalpha(static_cast<unsigned char>(formula[j])) != 0) ++j;
    if (j == letters || j - letters > 3) return false;
    std::string colText = upper(formula.substr(letters, j - letters));
    if (j < formula.size() && formula[j] == '$') ++j;
    std::size_t digits = j;
    while (j < formula.size() && std::isdigit(static_cast<unsigned char>(formula[j])) != 0) ++j;
    // Seven digits at most also keeps std::stoi below within the range of int.
    if (j == digits || j - digits > 7) return false;
    // What follows can show that this is no cell: "LOG10(" reads as letters and digits but is a
    // function call, and "A1_x" is a longer name.
    if (j < formula.size() && (std::isalnum(static_cast<unsigned char>(formula[j])) != 0 ||
                               formula[j] == '(' || formula[j] == '_'))
      return false;
    col = tavro::colLettersToIndex(colText);
    // Rows are written from 1 and stored from 0, so "$B$7" gives row 6.
    row = std::stoi(std::string(formula.substr(digits, j - digits))) - 1;
    i = j;
    return col >= 0;
  };
  bool inString = false;
  for (std::size_t i = 0; i < formula.size();) {
    const char c = formula[i];
    if (c == '"') inString = !inString;
    if (inString) {
      ++i;
      continue;
    }
    // A reference can start only at the beginning or after one of these characters. Without this
    // test the tail of a longer word would be read as a cell, such as A1 in "DATA1".
    const bool boundary = i == 0 || std::string_view("(,+-*/^&=<>: ;{").find(formula[i - 1]) !=
                                        std::string_view::npos;
    if (!boundary) {
      ++i;
      continue;
    }
    // An optional sheet name: quoted, or a plain word, followed by "!".
    std::string sheet;
    std::size_t k = i;
    if (formula[k] == '\'') {
      // For 'My Sheet'!B3 the name is what lies between the quotes, and k moves past the "!" to
      // the B.
      std::size_t end = formula.find("'!", k + 1);
      if (end != std::string_view::npos) {
        sheet = std::string(formula.substr(k + 1, end - k - 1));
        k = end + 2;
      }
    } else {
      std::size_t end = k;
      while (end < formula.size() && (std::isalnum(static_cast<unsigned char>(formula[end])) != 0 ||
                                      formula[end] == '_' || formula[end] == '.'))
        ++end;
      // Without a "!" the word is no sheet name; k stays put and the same characters are tried as
      // a cell.
      if (end < formula.size() && formula[end] == '!') {
        sheet = std::string(formula.substr(k, end - k));
        k = end + 1;
      }
    }
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    std::size_t j = k;
    if (!cellAt(j, r1, c1)) {
      // Whole columns (A:C) and whole rows (2:5): every saved cell inside them.
      std::size_t m = k;
      const auto part = [&](bool letters, int32_t& index) {
        if (m < formula.size() && formula[m] == '$') ++m;
        const std::size_t from = m;
        while (m < formula.size() &&
               (letters ? std::isalpha(static_cast<unsigned char>(formula[m]))
                        : std::isdigit(static_cast<unsigned char>(formula[m]))) != 0)
          ++m;
        // The length limit keeps std::stoi within range for row numbers.
        if (m == from || m - from > 7) return false;
        const std::string text = upper(formula.substr(from, m - from));
        index = letters ? tavro::colLettersToIndex(text) : std::stoi(text) - 1;
        return index >= 0;
      };
      // The first character after an optional "$" decides between columns and rows, and both
      // halves must then be of that kind.
      const bool letters =
          m < formula.size() &&
          std::isalpha(static_cast<unsigned char>(
              formula[formula[m] == '$' && m + 1 < formula.size() ? m + 1 : m])) != 0;
      int32_t a = 0, b = 0;
      // The colon is required, so a function name or a plain number is not taken for a column or a
      // row. The comma expression steps over the colon before the second half is read.
      if (part(letters, a) && m < formula.size() && formula[m] == ':' && (++m, part(letters, b))) {
        if (auto at = sheetIndex(sheet)) {
          // Walks the saved cells and not the whole grid, so the cost depends on what the sheet
          // holds. "2:5" takes the stored rows 1 to 4.
          for (const auto& [key, cell] : sheets[*at].cells) {
            const int32_t line = letters ? key.second : key.first;
            if (line < std::min(a, b) || line > std::max(a, b)) continue;
            out.push_back(cell.value);
            if (positions) positions->push_back({*at, key.first, key.second});
          }
        }
        i = m;
        continue;
      }
      // Nothing starts here, so move on by one character; the boundary test then passes over the
      // rest of the word.
      ++i;
      continue;
    }
    // A single cell is handled as a range whose two corners are the same.
    r2 = r1;
    c2 = c1;
    if (j < formula.size() && formula[j] == ':') {
      std::size_t m = j + 1;
      if (cellAt(m, r2, c2)) j = m;
    }
    if (auto at = sheetIndex(sheet)) {
      const auto& cells = sheets[*at].cells;
      // Set only when one cell is named and has no saved record; gaps inside a larger range do not
      // count.
      if (blankReference && r1 == r2 && c1 == c2 && !cells.count({r1, c1})) *blankReference = true;
      // Computed in 64 bits, as rows times columns can exceed 32. A1:J500 has exactly 5000 cells
      // and is read; A1:J501 is passed over whole and adds neither values nor positions.
      const int64_t count = (int64_t(std::abs(r2 - r1)) + 1) * (int64_t(std::abs(c2 - c1)) + 1);
      if (count <= 5000) {
        // Taking the minimum and maximum lets the corners come in either order, as in B5:A1.
        for (int32_t r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
          for (int32_t cc = std::min(c1, c2); cc <= std::max(c1, c2); ++cc) {
            auto it = cells.find({r, cc});
            if (it == cells.end()) continue;
            // A formula whose saved result is empty gave the empty text.
            const bool emptyText = !it->second.formula.empty() && tavro::isBlank(it->second.value);
            out.push_back(emptyText ? Value(std::string()) : it->second.value);
            if (positions) positions->push_back({*at, r, cc});
          }
      }
    }
    // Continues after the whole reference, so the second corner of a range is not read again as a
    // cell of its own.
    i = j;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  corpus::Arguments arguments;
  if (auto code = corpus::parseArguments(argc, argv, arguments)) return *code;
  const bool showMismatches = arguments.showMismatches;
  corpus::Files corpusFiles;
  if (auto code = corpus::findFiles(argv[0], arguments.root, corpusFiles)) return *code;
  const std::vector<std::filesystem::path>& files = corpusFiles.paths;
  std::map<std::string, Tally> byFunction;
  std::map<std::string, Tally> byFamily;
  Tally overall;
  int failedImports = 0;
  std::map<std::string, long> byClass;       // differences per class
  std::map<std::string, long> missingNames;  // "#NAME?" here where Excel computed a value
  std::printf("%-55s %8s %8s %7s %6s %7s %6s %7s\n", "workbook", "formulas", "agree", "share",
              "rules", "outside", "limit", "judged");
  // Each workbook is reported by a process of its own (file_isolation.hpp): one that aborts or
  // runs past its time loses only its own figures. The child reports its file, then, at the top
  // of the next round or after the loop, sends every running total back (Totals lists them all:
  // a total kept elsewhere would be lost) and ends.
  Totals totals{overall, byFamily, byFunction, byClass, missingNames, failedImports};
  for (const auto& path : files) {
    // This must come before the fork: a child that has done its file, or left it early through a
    // continue, arrives here and ends. Otherwise it would go on to fork children for the remaining
    // files.
    if (corpus::inFileChild()) corpus::finishFileChild(totals.encode());
    // Only the parent enters this branch. The child gets nothing back and runs the rest of the
    // loop body for this path.
    if (auto outcome = corpus::forkForFile(corpus::secondsPerFile())) {
      if (outcome->failure.empty() && totals.decode(outcome->totals)) continue;
      std::printf("%-55s %s\n", std::filesystem::relative(path, corpusFiles.base).c_str(),
                  outcome->failure.empty() ? "sent broken figures" : outcome->failure.c_str());
      // Counted in the parent, because whatever a failed child had counted is gone with it.
      ++failedImports;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    tavro::formats::ImportOptions options;
    options.keepSavedFormulaValues = true;
    const auto result = tavro::formats::importSpreadsheet(
        bytes.str(), tavro::formats::SpreadsheetKind::Xlsx, path.stem().string(), options);
    const std::string label = std::filesystem::relative(path, corpusFiles.base).string();
    const auto slash = label.find('/');
    // The family is the first folder below the base: "finance/q1/a.xlsx" belongs to "finance".
    const std::string family = slash == std::string::npos ? "(top level)" : label.substr(0, slash);
    if (!result.ok) {
      std::printf("%-55s import failed: %s\n", label.c_str(), result.error.c_str());
      ++failedImports;
      continue;
    }
    std::vector<SheetCells> sheets;
    for (const auto& sheet : result.document.get("sheets")->asArray()) {
      SheetCells cells{sheet.get("name")->asString(), {}};
      // Each entry is a triple of row, column and record, where "v" is the saved value and "f" the
      // formula. Either may be absent: no "v" gives a blank, no "f" an empty formula.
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
    // Declared after the model it points to, so it is destroyed first.
    tavro::calc::CalculationEngine engine(&model);
    Tally file;
    // Every formula is judged first; a difference no class explains that reads a cell which
    // itself differs for a classed reason then takes that reason (it only inherits it).
    struct Outcome {
      std::size_t sheet;
      CellPoint point;
      std::string formula;
      Value ours, saved;
      bool ok;
      std::set<std::string> functions;
      corpus::Judgement judgement;
      // Filled only for a formula that differs, since only those can inherit a reason.
      std::vector<CellAt> reads;
    };
    std::vector<Outcome> outcomes;
    // Holds indexes into outcomes and not pointers, which would dangle when push_back moves the
    // vector's storage.
    std::map<CellAt, std::size_t> outcomeAt;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
      std::vector<std::pair<CellPoint, std::string>> formulas;
      for (const auto& [key, cell] : sheets[s].cells) {
        if (!cell.formula.empty()) formulas.push_back({{key.first, key.second}, cell.formula});
      }
      for (const auto& [point, formula] : formulas) {
        Outcome o{s,
                  point,
                  formula,
                  {},
                  sheets[s].cells[{point.row, point.col}].value,
                  false,
                  functionsOf(formula),
                  {corpus::Verdict::Agree, ""},
                  {}};
        // Sheets and ids are paired by position. If the model has fewer sheets than the document,
        // the formula gets a reference error and the ids are not read past their end.
        o.ours = s < sheetIds.size() ? engine.evaluateCell(sheetIds[s], point.row, point.col)
                                     : tavro::makeError(tavro::ErrorCode::Ref);
        o.ok = agrees(o.ours, o.saved);
        if (!o.ok) {
          bool blankReference = false;
          // The evidence is gathered only for differences; a formula that agrees keeps the Agree
          // verdict it was built with.
          const std::vector<Value> referenced =
              referencedValues(formula, sheets, s, &blankReference, &o.reads);
          o.judgement = corpus::judge(
              o.ours, o.saved, corpus::Evidence{formula, o.functions, referenced, blankReference});
        }
        // The size before push_back is the index the new outcome is about to get.
        outcomeAt[{s, point.row, point.col}] = outcomes.size();
        outcomes.push_back(std::move(o));
      }
    }
    // Repeats until a pass changes nothing, because a reason may have to travel along a chain
    // against the order of the list. If A1 reads B1 and B1 reads C1, which is classed, the first
    // pass settles B1, the second A1, and the third ends the loop. It must end, since each change
    // takes one outcome out of Fault for good.
    for (bool changed = true; changed;) {
      changed = false;
      for (Outcome& o : outcomes) {
        if (o.ok || o.judgement.verdict != corpus::Verdict::Fault) continue;
        for (const CellAt& at : o.reads) {
          const auto it = outcomeAt.find(at);
          // The cell read holds no formula, so it has no judgement to pass on.
          if (it == outcomeAt.end()) continue;
          const Outcome& source = outcomes[it->second];
          if (source.ok || source.judgement.verdict == corpus::Verdict::Fault) continue;
          // The first classed cell in the order the formula reads them gives the reason; later
          // ones are not looked at.
          o.judgement = source.judgement;
          changed = true;
          break;
        }
      }
    }
    for (const Outcome& o : outcomes) {
      const corpus::Judgement& judgement = o.judgement;
      if (!o.ok) {
        // Counted after the passes above, so an inherited reason adds to the class it came from.
        ++byClass[judgement.why];
        // A formula may mix known and unknown functions, so only those the registry lacks are
        // listed. A formula whose functions are all known adds no name, whatever caused its error.
        if (corpus::isErrorValue(o.ours, tavro::ErrorCode::Name) &&
            !corpus::isErrorValue(o.saved, tavro::ErrorCode::Name))
          for (const auto& name : o.functions)
            if (!tavro::FunctionRegistry::instance().isKnown(name)) ++missingNames[name];
        if (showMismatches)
          std::printf("  %s!R%dC%d %s: %s, Excel %s [%s]\n", sheets[o.sheet].name.c_str(),
                      o.point.row + 1, o.point.col + 1, o.formula.c_str(), describe(o.ours).c_str(),
                      describe(o.saved).c_str(), judgement.why);
      }
      const corpus::Verdict verdict = judgement.verdict;
      // A tally for this one formula, added to the file and to each function it calls. A formula
      // with both SUM and MAX counts in both rows, so the function rows can sum to more than the
      // overall total.
      Tally one;
      one.total = 1;
      one.agreed = o.ok ? 1 : 0;
      one.byRule = verdict == corpus::Verdict::ByRule ? 1 : 0;
      one.outside = verdict == corpus::Verdict::Outside ? 1 : 0;
      one.limit = verdict == corpus::Verdict::Limit ? 1 : 0;
      file.add(one);
      for (const auto& name : o.functions) byFunction[name].add(one);
    }
    overall.add(file);
    byFamily[family].add(file);
    std::printf("%-55s %8ld %8ld %7s %6ld %7ld %6ld %7s\n", label.c_str(), file.total, file.agreed,
                percent(file).c_str(), file.byRule, file.outside, file.limit,
                percentOfJudged(file).c_str());
  }
  // The child of the last file has no next round and ends here. Without this line it would go on
  // to print the summary itself and send the parent no figures.
  if (corpus::inFileChild()) corpus::finishFileChild(totals.encode());
  if (corpusFiles.skipped > 0)
    std::printf("\n%d entries named .xlsx skipped: not regular files\n", corpusFiles.skipped);
  std::printf("\n%-40s %8s %8s %7s %6s %7s %6s %7s\n", "family", "formulas", "agree", "share",
              "rules", "outside", "limit", "judged");
  const auto row = [](const std::string& name, const Tally& t) {
    std::printf("%-40s %8ld %8ld %7s %6ld %7ld %6ld %7s\n", name.c_str(), t.total, t.agreed,
                percent(t).c_str(), t.byRule, t.outside, t.limit, percentOfJudged(t).c_str());
  };
  for (const auto& [name, tally] : byFamily) row(name, tally);
  std::printf("\n%-40s %8s %8s %7s %6s %7s %6s %7s\n", "function", "formulas", "agree", "share",
              "rules", "outside", "limit", "judged");
  for (const auto& [name, tally] : byFunction) row(name, tally);
  std::printf("\n%-62s %8s\n", "differences by class", "formulas");
  for (const auto& [why, count] : byClass) std::printf("%-62s %8ld\n", why.c_str(), count);
  std::printf("\nmissing names (\"#NAME?\" here, a value in Excel):");
  if (missingNames.empty()) std::printf(" none");
  for (const auto& [name, count] : missingNames) std::printf(" %s (%ld)", name.c_str(), count);
  std::printf("\n");
  std::printf("\n%zu workbooks, %d failed to import; %ld of %ld formulas agree with Excel (%s)\n",
              files.size(), failedImports, overall.agreed, overall.total, percent(overall).c_str());
  std::printf(
      "%ld differ by this program's documented rules, %ld call functions outside Excel's "
      "documentation, %ld meet a known numerical limit or change with every evaluation; %ld of "
      "%ld judged formulas "
      "agree (%s)\n",
      overall.byRule, overall.outside, overall.limit, overall.agreed,
      overall.total - overall.byRule - overall.outside - overall.limit,
      percentOfJudged(overall).c_str());
  // The exit code tells only whether every workbook was processed; differing formulas do not
  // change it. Files whose child crashed, ran out of time or sent unreadable figures count as
  // failed too.
  return failedImports == 0 ? 0 : 1;
}
