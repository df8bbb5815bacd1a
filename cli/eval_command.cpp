#include "eval_command.hpp"

#include "convert_command.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/text_case.hpp"

namespace tavro::cli {

namespace {

// Numbers as the engine writes them: the shortest text that reads back as the same number.
std::string shortestNumber(double d) {
  return numberToText(d);
}

// A non-finite number has no text in CSV or JSON; shown as the error the formula rules give it.
Value finiteOrNum(const Value& v) {
  if (const auto* d = std::get_if<double>(&v); d && !std::isfinite(*d))
    return makeError(ErrorCode::Num);
  return v;
}

// The text a CSV field shows: numbers round-trip, logicals TRUE/FALSE, errors as their text.
std::string csvText(const Value& shown) {
  const Value v = finiteOrNum(shown);
  if (isError(v)) return std::string(errorText(v));
  if (auto* d = std::get_if<double>(&v)) return shortestNumber(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::string();
}

// Quotes only where a comma, quote or line break would be misread, and doubles inner quotes: a"b
// becomes "a""b".
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Appends `s` as a quoted JSON string. Bytes from 0x80 up pass unchanged, so UTF-8 text stays as
// it is.
void appendJsonString(std::string& out, std::string_view s) {
  out += '"';
  // Unsigned matters: as a negative char, a UTF-8 byte would pass the test for values below 0x20
  // and be escaped.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

// Treats a blank and a text of length zero alike, as both would print nothing.
bool isEmptyValue(const Value& v) {
  if (isBlank(v)) return true;
  auto* s = std::get_if<std::string>(&v);
  return s && s->empty();
}

void appendJsonValue(std::string& out, const Value& shown) {
  const Value v = finiteOrNum(shown);
  if (auto* d = std::get_if<double>(&v))
    out += shortestNumber(*d);
  else if (auto* b = std::get_if<bool>(&v))
    out += *b ? "true" : "false";
  else
    appendJsonString(out, csvText(v));
}

// A CSV field; numbers, nearly all fields of a large sheet, are written in place.
void appendCsvValue(std::string& out, const Value& v) {
  if (const auto* d = std::get_if<double>(&v); d && std::isfinite(*d)) {
    appendNumberText(out, *d);
    return;
  }
  out += csvField(csvText(v));
}

// A sheet of mostly filled positions is read as rectangles of about 16k positions, one engine
// call each; a sparse one cell by cell, so that its empty positions cost nothing.
bool isDense(const model::Sheet& sheet, const model::Range& used) {
  return static_cast<long long>(sheet.cells.size()) * 2 >= used.cellCount();
}
int rowsPerPiece(const model::Range& used) {
  return std::max(1, 16384 / (used.maxCol - used.minCol + 1));
}

// Calculates every formula of the sheet.
void calculateAll(calc::CalculationEngine& engine, const model::Sheet& sheet,
                  const model::Range& used) {
  if (isDense(sheet, used)) {
    for (int top = used.minRow; top <= used.maxRow; top += rowsPerPiece(used))
      engine.evaluateRange(sheet.id, model::Range{top, std::min(used.maxRow, top + rowsPerPiece(used) - 1),
                                                  used.minCol, used.maxCol});
    return;
  }
  sheet.cells.forEach([&](int r, int c, const model::Cell& cell) {
    // Rich records may hold formulas too.
    if (cell.formula || cell.kind == model::ValueKind::Rich) engine.evaluateCell(sheet.id, r, c);
  });
}

// The shown values of the used range in reading order: f(row, col, value), the value null for a
// position without record or array. `arraysKnown`: every formula is calculated, so positions outside the arrays placed now hold
// no array value.
template <class F>
void forEachShown(calc::CalculationEngine& engine, const model::Sheet& sheet,
                  const model::Range& used, bool arraysKnown, F&& f) {
  const std::vector<calc::SpillPlacement> arrays = engine.spillsInRange(sheet.id, used);
  const auto arrayValue = [&](int r, int c) -> std::optional<calc::SpillInfo> {
    if (arraysKnown && arrays.empty()) return std::nullopt;
    return engine.spillInfoAt(sheet.id, r, c);
  };
  const bool dense = isDense(sheet, used);
  const int piece = dense ? rowsPerPiece(used) : 1;
  std::vector<Value> values;
  for (int top = used.minRow; top <= used.maxRow; top += piece) {
    const int bottom = std::min(used.maxRow, top + piece - 1);
    if (dense) values = engine.evaluateRange(sheet.id, model::Range{top, bottom, used.minCol, used.maxCol});
    std::size_t i = 0;
    for (int r = top; r <= bottom; ++r)
      for (int c = used.minCol; c <= used.maxCol; ++c, ++i) {
        if (sheet.cells.find(r, c)) {
          if (dense) {
            f(r, c, &values[i]);
          } else {
            const Value v = engine.evaluateCell(sheet.id, r, c);
            f(r, c, &v);
          }
        } else if (auto info = arrayValue(r, c)) {
          f(r, c, &info->value);
        } else {
          f(r, c, static_cast<const Value*>(nullptr));
        }
      }
  }
}

// What the command built, held to the end of the process: it ends right after printing, and
// taking a million cells' blocks, nodes and texts apart again would cost a tenth of its time.
// Reachable from here, so leak checkers count it as held.
struct HeldToExit {
  std::unique_ptr<model::WorkbookModel> wb;
  std::unique_ptr<calc::CalculationEngine> engine;
};
HeldToExit* heldToExit = nullptr;

// With `stream`, the text goes there in pieces as it is made (nothing when results pass the
// memory budget: every formula is calculated first) and the returned text is empty.
std::optional<std::string> renderWith(calc::CalculationEngine& engine,
                                      const model::WorkbookModel& wb, std::string_view sheetName,
                                      EvalFormat format, bool* memoryExceeded,
                                      std::FILE* stream = nullptr);

}  // namespace

std::optional<std::string> renderEvaluated(const model::WorkbookModel& wb,
                                           std::string_view sheetName, EvalFormat format,
                                           bool* memoryExceeded) {
  calc::CalculationEngine engine(&wb);
  return renderWith(engine, wb, sheetName, format, memoryExceeded);
}

namespace {

std::optional<std::string> renderWith(calc::CalculationEngine& engine,
                                      const model::WorkbookModel& wb, std::string_view sheetName,
                                      EvalFormat format, bool* memoryExceeded, std::FILE* stream) {
  std::vector<const model::Sheet*> sheets;
  for (const auto& s : wb.sheets())
    if (sheetName.empty() || toUpperText(s->name) == toUpperText(sheetName))
      sheets.push_back(s.get());
  if (sheets.empty()) return std::nullopt;
  for (const model::Sheet* s : sheets) engine.ensureDynamicSpills(s->id);
  // Each sheet's stored cells are walked once for their extent (it costs a pass over them).
  std::vector<std::optional<model::Range>> stored;
  for (const model::Sheet* s : sheets)
    stored.push_back(s->cells.size() ? std::optional(wb.usedRange(s->id)) : std::nullopt);

  std::string out;
  // Printing in pieces keeps a million rows of text out of memory; whether the results fit
  // their budget is known only once every formula is calculated, and then nothing is printed.
  if (stream != nullptr) {
    for (std::size_t i = 0; i < sheets.size(); ++i)
      if (stored[i]) calculateAll(engine, *sheets[i], *stored[i]);
    if (engine.resultMemoryExceeded()) {
      if (memoryExceeded != nullptr) *memoryExceeded = true;
      return out;
    }
  }
  const auto flush = [&](std::size_t atLeast) {
    if (stream == nullptr || out.size() < atLeast) return;
    std::fwrite(out.data(), 1, out.size(), stream);
    out.clear();
  };
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  if (format == EvalFormat::Json) out += "{\"sheets\":[";
  bool firstSheet = true;
  for (std::size_t sheetIndex = 0; sheetIndex < sheets.size(); ++sheetIndex) {
    const model::Sheet* s = sheets[sheetIndex];
    std::optional<model::Range> used = stored[sheetIndex];
    // Arrays placed beyond the stored cells belong to the used range too (their anchors are
    // stored cells, so they meet it).
    if (used)
      for (const calc::SpillPlacement& p : engine.spillsInRange(s->id, *used)) {
        used->maxRow = std::max(used->maxRow, p.range.maxRow);
        used->maxCol = std::max(used->maxCol, p.range.maxCol);
      }
    if (format == EvalFormat::Csv) {
      if (!firstSheet) out += '\n';
      out += csvField(s->name);
      out += '\n';
      if (used)
        forEachShown(engine, *s, *used, stream != nullptr, [&](int, int c, const Value* v) {
          if (c > used->minCol) out += ',';
          if (v) appendCsvValue(out, *v);
          if (c == used->maxCol) {
            out += '\n';
            flush(kPiece);
          }
        });
    } else {
      if (!firstSheet) out += ',';
      out += "{\"name\":";
      appendJsonString(out, s->name);
      out += ",\"cells\":[";
      bool firstCell = true;
      if (used)
        forEachShown(engine, *s, *used, stream != nullptr, [&](int r, int c, const Value* v) {
          if (!v || (isEmptyValue(*v) && !s->cells.find(r, c))) return;
          if (!firstCell) out += ',';
          firstCell = false;
          out += '[' + std::to_string(r) + ',' + std::to_string(c) + ',';
          appendJsonValue(out, *v);
          out += ']';
          flush(kPiece);
        });
      out += "]}";
    }
    firstSheet = false;
  }
  if (format == EvalFormat::Json) out += "]}\n";
  if (memoryExceeded != nullptr) *memoryExceeded = engine.resultMemoryExceeded();
  flush(0);
  return out;
}

}  // namespace

int runEval(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
  std::string file, sheet;
  EvalFormat format = EvalFormat::Csv;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if ((a == "--sheet" || a == "--format") && i + 1 >= args.size()) {
      std::fprintf(err, "tavro-calc eval: %.*s needs a value\n", int(a.size()), a.data());
      return 2;
    }
    if (a == "--sheet") {
      sheet = args[++i];
    } else if (a == "--format") {
      const std::string_view f = args[++i];
      if (f == "csv") {
        format = EvalFormat::Csv;
      } else if (f == "json") {
        format = EvalFormat::Json;
      } else {
        std::fprintf(err, "tavro-calc eval: unknown format '%.*s' (csv or json)\n", int(f.size()),
                     f.data());
        return 2;
      }
    } else if (file.empty() && !a.starts_with("--")) {
      file = a;
    } else {
      std::fprintf(err, "tavro-calc eval: unexpected argument '%.*s'\n", int(a.size()), a.data());
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(err, "Usage: tavro-calc eval FILE [--sheet NAME] [--format csv|json]\n");
    return 2;
  }
  auto held = std::make_unique<HeldToExit>();
  held->wb = std::make_unique<model::WorkbookModel>();
  model::WorkbookModel& wb = *held->wb;
  if (std::optional<std::string> failure = readWorkbookModel(file, wb)) {
    if (failure->empty()) *failure = "Not a workbook.";
    std::fprintf(err, "tavro-calc eval: %s: %s\n", file.c_str(), failure->c_str());
    return 1;
  }
  bool memoryExceeded = false;
  held->engine = std::make_unique<calc::CalculationEngine>(&wb);
  const std::optional<std::string> rendered =
      renderWith(*held->engine, wb, sheet, format, &memoryExceeded, out);
  heldToExit = held.release();
  if (!rendered) {
    std::fprintf(err, "tavro-calc eval: %s: no sheet named '%s'\n", file.c_str(), sheet.c_str());
    return 1;
  }
  if (memoryExceeded) {
    std::fprintf(err, "tavro-calc eval: %s: %.*s\n", file.c_str(),
                 int(calc::kResultMemoryMessage.size()), calc::kResultMemoryMessage.data());
    return 1;
  }
  return 0;
}

}  // namespace tavro::cli
