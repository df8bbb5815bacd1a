// Scalar and matrix views and the argument readers.
#include "tavro/functions.hpp"

namespace tavro {

// Reduces an array to its first element and a reference to the cell at its start; other values
// pass unchanged.
Value scalarView(const Value& v, EvalContext& ctx) {
  if (auto* a = std::get_if<ArrayPtr>(&v)) {
    // A missing or empty array reads as empty text, not as an error.
    if (!*a || (*a)->values.empty()) return std::string();
    return (*a)->values[0];
  }
  if (auto* r = std::get_if<RangeRef>(&v)) {
    // Whole columns (rows) in a single-value place read the cell in the formula's own row
    // (column), as workbooks written for implicit intersection expect.
    if (r->whole && !r->isSpan()) {
      if (auto here = ctx.currentCell()) {
        // A formula in C5 that reads A:A gets A5.
        if (r->whole == kWholeColumns && r->cols() == 1)
          return ctx.getCellValue(here->row, r->minCol(), r->sheetName());
        if (r->whole == kWholeRows && r->rows() == 1)
          return ctx.getCellValue(r->minRow(), here->col, r->sheetName());
        // Several columns or rows, such as A:B, have no single crossing cell.
        return makeError(ErrorCode::Value);
      }
    }
    return ctx.getCellValue(r->start.row, r->start.col, r->sheetName());
  }
  return v;
}

// Failures come back in the matrix's error field, so callers check it before using the values.
Matrix matrixView(const Value& v, EvalContext& ctx, bool distinguishBlank) {
  Matrix m;
  if (auto* a = std::get_if<ArrayPtr>(&v)) {
    m.rows = (*a)->rows;
    m.cols = (*a)->cols;
    // Charged before the copy, so an exhausted step budget stops the work first.
    if (!spendEvalSteps(std::int64_t((*a)->values.size()))) {
      m.error = makeError(ErrorCode::Calc);
      return m;
    }
    m.values = (*a)->values;
    return m;
  }
  if (auto* r = std::get_if<RangeRef>(&v)) {
    RangeRead read = ctx.getDenseRangeValues(*r, distinguishBlank);
    if (!read.ok()) {
      m.error = read.error;
      return m;
    }
    if (!spendEvalSteps(std::int64_t(read.values.size()))) {
      m.error = makeError(ErrorCode::Calc);
      return m;
    }
    m.cols = int32_t(r->cols());
    // Rows are counted from the values delivered, not from the reference: 10 values over 3 columns
    // make 3 rows, and the resize drops the tenth.
    m.rows = m.cols ? int32_t(read.values.size() / size_t(m.cols)) : 0;
    read.values.resize(size_t(m.rows) * size_t(m.cols), std::string());
    m.values = std::move(read.values);
    return m;
  }
  m.rows = m.cols = 1;
  m.values.push_back(v);
  return m;
}

RangeRead readSparse(const Value& v, EvalContext& ctx, bool preserveEmptyText) {
  if (auto* r = std::get_if<RangeRef>(&v)) return ctx.getRangeValues(*r, preserveEmptyText);
  RangeRead out;
  if (auto* a = std::get_if<ArrayPtr>(&v))
    out.values = (*a)->values;
  else
    out.values.push_back(v);
  return out;
}

// The flag affects references only; arrays and single values are handed over as they are.
RangeRead readDense(const Value& v, EvalContext& ctx, bool distinguishBlank) {
  if (auto* r = std::get_if<RangeRef>(&v)) return ctx.getDenseRangeValues(*r, distinguishBlank);
  RangeRead out;
  if (auto* a = std::get_if<ArrayPtr>(&v))
    out.values = (*a)->values;
  else
    out.values.push_back(v);
  return out;
}

namespace {
const Value kBlank{};
}

// Positions past the end give a shared blank, so optional arguments need no count check.
const Value& CallContext::arg(size_t i) const {
  return i < args_.size() ? args_[i] : kBlank;
}

// The default stands in only for an absent argument; a present one that fails to convert gives its
// error.
NumberOrError CallContext::number(size_t i, double dflt) {
  if (!present(i)) {
    NumberOrError r;
    r.number = dflt;
    return r;
  }
  return toNumberOrError(scalar(i));
}

// Returns -1 for a non-lambda, which keeps it apart from a lambda with 0 parameters.
int CallContext::lambdaParamCount(const Value& v) {
  if (auto* l = std::get_if<LambdaPtr>(&v)) return int((*l)->params.size());
  return -1;
}

}  // namespace tavro
