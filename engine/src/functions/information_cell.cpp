// Information about cells and the environment: CELL, INFO, AREAS, HYPERLINK, and TRUE () and
// FALSE () written as functions. CELL and AREAS receive their reference itself.
#include <string>

#include "functions/families.hpp"
#include "tavro/address.hpp"

namespace tavro {

namespace {

Value valueError() {
  return makeError(ErrorCode::Value);
}

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// CELL (info_type, reference): "address", "col", "row", "contents" and "type" of the reference's
// top-left cell, or of the formula's own cell without a reference.
Value cellFn(CallContext& call) {
  if (call.count() < 1 || call.count() > 2) return valueError();
  Value kind = call.scalar(0);
  if (isError(kind)) return kind;
  if (!isText(kind)) return valueError();
  std::string info = lowerAscii(std::get<std::string>(kind));
  int32_t row = 0, col = 0;
  std::string sheet;
  if (call.present(1)) {
    const Value& ref = call.arg(1);
    if (!isRange(ref)) return isError(ref) ? ref : valueError();
    const RangeRef& r = std::get<RangeRef>(ref);
    if (r.isSpan()) return valueError();
    row = r.minRow();
    col = r.minCol();
    sheet = std::string(r.sheetName());
  } else {
    auto here = call.context().currentCell();
    if (!here) return valueError();
    row = here->row;
    col = here->col;
  }
  if (info == "row") return double(row + 1);
  if (info == "col") return double(col + 1);
  if (info == "address") {
    std::string prefix = sheet.empty() ? "" : formulaSheetToken(sheet) + "!";
    return prefix + "$" + indexToColLetters(col) + "$" + std::to_string(row + 1);
  }
  if (info == "contents" || info == "type") {
    Value v = call.context().getCellValue(row, col, sheet);
    // An empty cell may read as 0; its record tells it apart.
    RawCell raw = call.context().getCellRaw(row, col, sheet);
    if (raw.kind == RawCell::Kind::UnknownSheet) return makeError(ErrorCode::Ref);
    if (raw.kind == RawCell::Kind::NoRecord ||
        (raw.kind == RawCell::Kind::Record && raw.formula.empty() && isBlank(raw.value)))
      v = Blank{};
    if (info == "contents") return isBlank(v) ? Value(0.0) : v;
    if (isBlank(v)) return std::string("b");
    return std::string(isText(v) && !isError(v) ? "l" : "v");
  }
  return valueError();
}

// INFO (type_text): the settings a formula can know about here.
Value infoFn(CallContext& call) {
  Value kind = call.scalar(0);
  if (isError(kind)) return kind;
  if (!isText(kind)) return valueError();
  std::string info = lowerAscii(std::get<std::string>(kind));
  if (info == "recalc") return std::string("Automatic");
  if (info == "origin") return std::string("$A:$A$1");
  if (info == "directory" || info == "numfile" || info == "osversion" || info == "release" ||
      info == "system")
    return makeError(ErrorCode::NA);
  return valueError();
}

// AREAS (reference): one area per reference; unions of areas are not written in formulas here.
Value areasFn(CallContext& call) {
  if (call.count() != 1) return valueError();
  const Value& ref = call.arg(0);
  if (isError(ref)) return ref;
  return isRange(ref) ? Value(1.0) : valueError();
}

// HYPERLINK (link_location, friendly_name): the cell shows the friendly name, else the link.
Value hyperlinkFn(CallContext& call) {
  if (call.count() < 1 || call.count() > 2) return valueError();
  Value link = call.scalar(0);
  if (isError(link)) return link;
  if (call.present(1)) return call.scalar(1);
  return toText(link);
}

Value trueFn(CallContext& call) {
  return call.count() == 0 ? Value(true) : valueError();
}
Value falseFn(CallContext& call) {
  return call.count() == 0 ? Value(false) : valueError();
}

}  // namespace

void registerCellInformationFunctions(FunctionRegistry& r) {
  r.add("CELL", cellFn);
  r.add("INFO", infoFn);
  r.add("AREAS", areasFn);
  r.add("HYPERLINK", hyperlinkFn);
  r.add("TRUE", trueFn);
  r.add("FALSE", falseFn);
}

}  // namespace tavro
