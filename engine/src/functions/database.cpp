// Database functions: a table of records with a header row, a field, and a criteria block
// whose rows are alternatives (OR) and whose columns must all hold (AND).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "functions/families.hpp"
#include "functions/numeric.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

// Computes twelve spreadsheet functions over a table of records through one shared routine,
// database(), which dbFn binds to a kind of reduction. It reads the table and the criteria block,
// resolves the field and the criteria headers to table columns, tests each record, and collects
// the field's values from those that match. Counting and DGET work on the collected values as they
// are, while the other kinds first reduce them to plain numbers.
enum class Reduce { Sum, Count, CountA, Average, Min, Max, Get, Product, StdevS, StdevP, VarS, VarP };

// Cells lie row by row, with the headers in row 0: with 3 columns, at(2, 1) is element 2 * 3 + 1 =
// 7. at() does not check bounds, so values must hold rows * cols entries.
struct Block {
  int32_t rows = 0, cols = 0;
  std::vector<Value> values;
  const Value& at(int32_t r, int32_t c) const { return values[size_t(r) * size_t(cols) + size_t(c)]; }
};

Value valueError() { return makeError(ErrorCode::Value); }

// A cell holding empty text counts as blank, in conditions, records and the field alike.
bool isBlankValue(const Value& v) {
  auto* s = std::get_if<std::string>(&v);
  return isBlank(v) || (s && s->empty());
}

// A whole reference on one sheet, at least two rows, read completely.
std::optional<Block> readBlock(CallContext& call, size_t i) {
  const Value& arg = call.arg(i);
  auto* ref = std::get_if<RangeRef>(&arg);
  if (!ref || ref->isSpan() || ref->rows() < 2 || ref->cellCount() > kMaxRangeCells) return std::nullopt;
  RangeRead read = call.context().getDenseRangeValues(*ref, true);
  // A short read is refused, since Block::at indexes on the assumption that every cell is there.
  if (!read.ok() || int64_t(read.values.size()) != ref->cellCount()) return std::nullopt;
  return Block{int32_t(ref->rows()), int32_t(ref->cols()), std::move(read.values)};
}

// Makes headers match regardless of case and surrounding spaces: " Age " and "age" share a key.
std::string headerKey(const Value& v) { return toLowerText(trimText(toText(v))); }

// Wildcard match on lower-cased UTF-8: "*" any run, "?" one character, "~" escapes.
bool wildcardMatch(std::string_view text, std::string_view pattern, bool whole) {
  // Only the latest "*" is remembered: starP is the pattern position after it, starT the text
  // position where its run currently ends. On a mismatch the run grows by one character and
  // matching resumes, so no recursion is needed. For "*ab" on "aab", the try at 0 fails on the
  // second "a" and the try at 1 succeeds.
  size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
  auto charLen = [&](size_t i) {
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    // Skips UTF-8 continuation bytes, so "?" consumes a whole character such as a two-byte "é".
    return n;
  };
  while (true) {
    if (p == pattern.size()) {
      // Without `whole`, reaching the end of the pattern is enough, which makes it a prefix match.
      // With it, leftover text falls through to the retry below.
      if (!whole || t == text.size()) return true;
    } else if (pattern[p] == '*') {
      starP = ++p;
      starT = t;
      continue;
    } else if (t < text.size()) {
      // A "~" that ends the pattern has nothing to escape and stands for itself.
      bool escaped = pattern[p] == '~' && p + 1 < pattern.size();
      char pc = escaped ? pattern[p + 1] : pattern[p];
      if (!escaped && pc == '?') {
        t += charLen(t);
        ++p;
        continue;
      }
      if (text[t] == pc) {
        ++t;
        p += escaped ? 2 : 1;
        continue;
      }
    }
    if (starP == std::string_view::npos || starT >= text.size()) return false;
    starT += charLen(starT);
    t = starT;
    p = starP;
  }
}

bool hasWildcard(std::string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Steps over the escaped character, so "a~*b" has no wildcard.
    if (pattern[i] == '~') ++i;
    else if (pattern[i] == '*' || pattern[i] == '?') return true;
  }
  return false;
}

// Does the value satisfy the (non-blank, non-error) condition?
bool conditionMatches(const Value& cond, const Value& value) {
  // A logical condition matches the number 1 or 0 in a cell. Cells that are not numbers are
  // compared by their text, ignoring case.
  if (isNumber(cond) || isBool(cond)) {
    double c = isBool(cond) ? (std::get<bool>(cond) ? 1 : 0) : std::get<double>(cond);
    if (auto* d = std::get_if<double>(&value)) return *d == c;
    return toLowerText(toText(value)) == toLowerText(toText(cond));
  }
  std::string_view text = std::get<std::string>(cond);
  std::string_view op;
  // The two-character operators come first; otherwise ">=5" would be read as ">" followed by "=5".
  for (std::string_view candidate : {"<=", ">=", "<>", "=", "<", ">"})
    if (text.substr(0, candidate.size()) == candidate) {
      op = candidate;
      break;
    }
  std::string_view rest = text.substr(op.size());
  bool blank = isBlankValue(value);
  if (rest.empty() && op == "=") return blank;
  if (rest.empty() && op == "<>") return !blank;
  // Past the bare "=" and "<>", a blank cell satisfies no text condition, not even "<>5".
  if (blank) return false;
  std::optional<double> target = readNumeral(trimText(rest));
  // Numeric comparison needs a number on both sides. A cell with the text "10" is compared with
  // ">5" as text and fails, because "1" sorts before "5".
  if (auto* d = std::get_if<double>(&value); d && target) {
    double x = *d, y = *target;
    if (op == "<") return x < y;
    if (op == "<=") return x <= y;
    if (op == ">") return x > y;
    if (op == ">=") return x >= y;
    if (op == "<>") return x != y;
    return x == y;
  }
  std::string valueText = toLowerText(toText(value));
  std::string restText = toLowerText(rest);
  if (op == "<") return valueText < restText;
  if (op == "<=") return valueText <= restText;
  if (op == ">") return valueText > restText;
  if (op == ">=") return valueText >= restText;
  // Without an operator, "ann" is a prefix and matches "Anna", while "=ann" must match the whole
  // text. Wildcards also demand the whole text: "a*n" does not match "anna".
  bool whole = op == "=" || op == "<>" || hasWildcard(restText);
  bool matched = wildcardMatch(valueText, restText, whole);
  return op == "<>" ? !matched : matched;
}

// Sample or population dispersion with scaling, as the statistics functions compute it.
Value dispersion(const std::vector<double>& xs, bool sample, bool variance) {
  // Sample forms divide by n - 1 and so need two values; population forms need one.
  double divisor = double(xs.size()) - (sample ? 1 : 0);
  if (divisor <= 0) return makeError(ErrorCode::Div0);
  Value mean = stableMean(xs);
  if (!isNumber(mean)) return mean;
  double m = std::get<double>(mean);
  // Deviations are divided by the largest one before squaring, so that squares of huge deviations
  // do not overflow. For 2, 4, 6 the scale is 2 and the scaled squares add up to 2; the sample
  // result is 2 * sqrt(2 / 2) = 2, with variance 4.
  double scale = 0;
  for (double x : xs) {
    double d = x - m;
    if (!std::isfinite(d)) return makeError(ErrorCode::Num);
    scale = std::fmax(scale, std::fabs(d));
  }
  // All values are equal; going on would divide 0 by 0.
  if (scale == 0) return 0.0;
  NeumaierSum s;
  for (double x : xs) {
    double d = (x - m) / scale;
    s.add(d * d);
  }
  double sd = scale * std::sqrt(s.result() / divisor);
  double result = variance ? sd * sd : sd;
  if (!std::isfinite(result)) return makeError(ErrorCode::Num);
  return result;
}

Value database(CallContext& call, Reduce kind) {
  if (call.count() != 3) return valueError();
  std::optional<Block> db = readBlock(call, 0);
  std::optional<Block> criteria = readBlock(call, 2);
  if (!db || !criteria) return valueError();

  for (int32_t c = 0; c < db->cols; ++c)
    if (isError(db->at(0, c))) return db->at(0, c);
  for (int32_t c = 0; c < criteria->cols; ++c)
    if (isError(criteria->at(0, c))) return criteria->at(0, c);
  std::vector<std::string> headers;
  for (int32_t c = 0; c < db->cols; ++c) {
    headers.push_back(headerKey(db->at(0, c)));
    if (headers.back().empty()) return valueError();
  }
  auto columnOf = [&](const std::string& key) -> int32_t {
    // With repeated headers the leftmost column is taken.
    auto it = std::find(headers.begin(), headers.end(), key);
    return it == headers.end() ? -1 : int32_t(it - headers.begin());
  };

  // The field is one value: a range of several cells is refused, as in Excel.
  if (const auto* ref = std::get_if<RangeRef>(&call.arg(1)); ref && ref->cellCount() > 1)
    return valueError();
  Value field = call.scalar(1);
  if (isError(field)) return field;
  int32_t fieldCol = -1;
  if (isBlankValue(field)) {
    // Only DCOUNT may leave the field blank; it then counts matching records instead of numbers in
    // a column.
    if (kind != Reduce::Count) return valueError();
  } else {
    // A number selects a column by position, its fraction dropped (6.5 is the sixth).
    auto* d = std::get_if<double>(&field);
    if (d) {
      const double column = std::trunc(*d);
      // The range is tested on the double, before the cast, and the negated form also refuses NaN.
      // 0.9 truncates to 0 and is refused.
      if (!(column >= 1 && column <= db->cols)) return valueError();
      fieldCol = int32_t(column) - 1;
    } else {
      fieldCol = columnOf(headerKey(field));
      if (fieldCol < 0) return valueError();
    }
  }

  // Criteria columns: the database column each one tests, -1 for a blank header.
  std::vector<int32_t> criteriaCols;
  for (int32_t c = 0; c < criteria->cols; ++c) {
    std::string key = headerKey(criteria->at(0, c));
    int32_t col = key.empty() ? -1 : columnOf(key);
    if (!key.empty() && col < 0) return valueError();
    // A criteria column with a blank header tests nothing, so any condition beneath it is an
    // error.
    if (col < 0)
      for (int32_t r = 1; r < criteria->rows; ++r)
        if (!isBlankValue(criteria->at(r, c))) return valueError();
    criteriaCols.push_back(col);
  }

  std::vector<Value> picked;
  int64_t matches = 0;
  for (int32_t r = 1; r < db->rows; ++r) {
    bool recordMatches = false;
    for (int32_t cr = 1; cr < criteria->rows && !recordMatches; ++cr) {
      bool rowMatches = true;
      for (int32_t cc = 0; cc < criteria->cols && rowMatches; ++cc) {
        const Value& cond = criteria->at(cr, cc);
        // Blank conditions are skipped, so a criteria row left entirely blank matches every
        // record.
        if (criteriaCols[size_t(cc)] < 0 || isBlankValue(cond)) continue;
        // An error in a condition is returned only when the test reaches it: an earlier failed
        // condition in the row, or an earlier matching row, stops the loops first.
        if (isError(cond)) return cond;
        rowMatches = conditionMatches(cond, db->at(r, criteriaCols[size_t(cc)]));
      }
      recordMatches = rowMatches;
    }
    if (!recordMatches) continue;
    ++matches;
    if (fieldCol >= 0) picked.push_back(db->at(r, fieldCol));
  }

  switch (kind) {
    case Reduce::Count: {
      // These kinds return before the error check further down, so an error among the picked
      // values does not spoil a count, and DCOUNTA counts it as non-blank.
      if (fieldCol < 0) return double(matches);
      double n = 0;
      for (const Value& v : picked) n += isNumber(v) ? 1 : 0;
      return n;
    }
    case Reduce::CountA: {
      double n = 0;
      for (const Value& v : picked) n += isBlankValue(v) ? 0 : 1;
      return n;
    }
    case Reduce::Get:
      if (picked.empty()) return valueError();
      // Blank field cells were picked too, so two matching records give #NUM! even if one of them
      // is empty there.
      if (picked.size() > 1) return makeError(ErrorCode::Num);
      return picked[0];
    default: break;
  }
  std::vector<double> numbers;
  for (const Value& v : picked) {
    if (isError(v)) return v;
    // Text, logicals and blanks are passed over, including text that looks like a number.
    if (auto* d = std::get_if<double>(&v)) numbers.push_back(*d);
  }
  auto finite = [](double x) { return std::isfinite(x) ? Value(x) : makeError(ErrorCode::Num); };
  switch (kind) {
    case Reduce::Sum: return finite(compensatedSum(numbers));
    case Reduce::Average: return stableMean(numbers);
    case Reduce::Product: {
      // No numbers gives 0, not the empty product 1; the minimum and maximum also fall back to 0.
      if (numbers.empty()) return 0.0;
      double p = 1;
      for (double x : numbers) p *= x;
      return finite(p);
    }
    case Reduce::Min:
      return numbers.empty() ? 0.0 : *std::min_element(numbers.begin(), numbers.end());
    case Reduce::Max:
      return numbers.empty() ? 0.0 : *std::max_element(numbers.begin(), numbers.end());
    case Reduce::StdevS: return dispersion(numbers, true, false);
    case Reduce::StdevP: return dispersion(numbers, false, false);
    case Reduce::VarS: return dispersion(numbers, true, true);
    case Reduce::VarP: return dispersion(numbers, false, true);
    default: return valueError();
  }
}

// Makes the kind a template argument, so each instance needs nothing but the call context and can
// be registered directly.
template <Reduce K>
Value dbFn(CallContext& call) {
  return database(call, K);
}

}  // namespace

// DSTDEVP and DVARP take the population forms, DSTDEV and DVAR the sample ones.
void registerDatabaseFunctions(FunctionRegistry& r) {
  r.add("DSUM", dbFn<Reduce::Sum>);
  r.add("DCOUNT", dbFn<Reduce::Count>);
  r.add("DCOUNTA", dbFn<Reduce::CountA>);
  r.add("DAVERAGE", dbFn<Reduce::Average>);
  r.add("DMIN", dbFn<Reduce::Min>);
  r.add("DMAX", dbFn<Reduce::Max>);
  r.add("DGET", dbFn<Reduce::Get>);
  r.add("DPRODUCT", dbFn<Reduce::Product>);
  r.add("DSTDEV", dbFn<Reduce::StdevS>);
  r.add("DSTDEVP", dbFn<Reduce::StdevP>);
  r.add("DVAR", dbFn<Reduce::VarS>);
  r.add("DVARP", dbFn<Reduce::VarP>);
}

}  // namespace tavro
