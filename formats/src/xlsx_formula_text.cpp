/*
 * Inserts the prefixes that the XLSX format stores before newer function names. xlsxFormulaText
 * scans the formula once, copies quoted and bracketed text whole, and picks out names directly
 * followed by an opening parenthesis. prefixFor looks such a name up in two tables, ignoring case,
 * and returns the prefix to write before it, or nothing. The formula's own characters are kept in
 * order and unchanged.
 */
#include "xlsx_formula_text.hpp"

#include <algorithm>
#include <array>

#include "formula_scan.hpp"

namespace tavro::formats {
namespace {

// Sorted, upper case.
constexpr std::array<std::string_view, 166> kPrefixed = {
    "ACOT",
    "ACOTH",
    "AGGREGATE",
    "ANCHORARRAY",
    "ARABIC",
    "ARRAYTOTEXT",
    "BASE",
    "BETA.DIST",
    "BETA.INV",
    "BINOM.DIST",
    "BINOM.DIST.RANGE",
    "BINOM.INV",
    "BITAND",
    "BITLSHIFT",
    "BITOR",
    "BITRSHIFT",
    "BITXOR",
    "BYCOL",
    "BYROW",
    "CEILING.MATH",
    "CEILING.PRECISE",
    "CHISQ.DIST",
    "CHISQ.DIST.RT",
    "CHISQ.INV",
    "CHISQ.INV.RT",
    "CHISQ.TEST",
    "CHOOSECOLS",
    "CHOOSEROWS",
    "COMBINA",
    "CONCAT",
    "CONFIDENCE.NORM",
    "CONFIDENCE.T",
    "COT",
    "COTH",
    "COVARIANCE.P",
    "COVARIANCE.S",
    "CSC",
    "CSCH",
    "DAYS",
    "DECIMAL",
    "DROP",
    "ECMA.CEILING",
    "ERF.PRECISE",
    "ERFC.PRECISE",
    "EXPAND",
    "EXPON.DIST",
    "F.DIST",
    "F.DIST.RT",
    "F.INV",
    "F.INV.RT",
    "F.TEST",
    "FIELDVALUE",
    "FILTERXML",
    "FLOOR.MATH",
    "FLOOR.PRECISE",
    "FORECAST.ETS",
    "FORECAST.ETS.CONFINT",
    "FORECAST.ETS.SEASONALITY",
    "FORECAST.ETS.STAT",
    "FORECAST.LINEAR",
    "FORMULATEXT",
    "GAMMA",
    "GAMMA.DIST",
    "GAMMA.INV",
    "GAMMALN.PRECISE",
    "GAUSS",
    "GROUPBY",
    "HSTACK",
    "HYPGEOM.DIST",
    "IFNA",
    "IFS",
    "IMAGE",
    "IMCOSH",
    "IMCOT",
    "IMCSC",
    "IMCSCH",
    "IMSEC",
    "IMSECH",
    "IMSINH",
    "IMTAN",
    "ISFORMULA",
    "ISO.CEILING",
    "ISOMITTED",
    "ISOWEEKNUM",
    "LAMBDA",
    "LET",
    "LOGNORM.DIST",
    "LOGNORM.INV",
    "MAKEARRAY",
    "MAP",
    "MAXIFS",
    "MINIFS",
    "MODE.MULT",
    "MODE.SNGL",
    "MUNIT",
    "NEGBINOM.DIST",
    "NETWORKDAYS.INTL",
    "NORM.DIST",
    "NORM.INV",
    "NORM.S.DIST",
    "NORM.S.INV",
    "NUMBERVALUE",
    "PDURATION",
    "PERCENTILE.EXC",
    "PERCENTILE.INC",
    "PERCENTOF",
    "PERCENTRANK.EXC",
    "PERCENTRANK.INC",
    "PERMUTATIONA",
    "PHI",
    "PIVOTBY",
    "POISSON.DIST",
    "QUARTILE.EXC",
    "QUARTILE.INC",
    "QUERYSTRING",
    "RANDARRAY",
    "RANK.AVG",
    "RANK.EQ",
    "REDUCE",
    "REGEXEXTRACT",
    "REGEXREPLACE",
    "REGEXTEST",
    "RRI",
    "SCAN",
    "SEC",
    "SECH",
    "SEQUENCE",
    "SHEET",
    "SHEETS",
    "SINGLE",
    "SKEW.P",
    "SORTBY",
    "STDEV.P",
    "STDEV.S",
    "STOCKHISTORY",
    "SWITCH",
    "T.DIST",
    "T.DIST.2T",
    "T.DIST.RT",
    "T.INV",
    "T.INV.2T",
    "T.TEST",
    "TAKE",
    "TEXTAFTER",
    "TEXTBEFORE",
    "TEXTJOIN",
    "TEXTSPLIT",
    "TOCOL",
    "TOROW",
    "TRIMRANGE",
    "UNICHAR",
    "UNICODE",
    "UNIQUE",
    "VALUETOTEXT",
    "VAR.P",
    "VAR.S",
    "VSTACK",
    "WEBSERVICE",
    "WEIBULL.DIST",
    "WORKDAY.INTL",
    "WRAPCOLS",
    "WRAPROWS",
    "XLOOKUP",
    "XMATCH",
    "XOR",
    "Z.TEST",
};
// Functions of the worksheet namespace.
constexpr std::array<std::string_view, 2> kWorksheetPrefixed = {"FILTER", "SORT"};

// The ranges are compared by hand, so the locale has no influence. Bytes from 0x80 up count as
// letters, which keeps UTF-8 names in one piece.
bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The dot belongs to a name, so STDEV.S is looked up whole. It also makes _xlfn.XOR a single name
// that neither table holds, so text that already has its prefix does not get a second one.
bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '.';
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The whole name has to match: SORT gets the worksheet prefix, while SORTBY is found in the other
// table and gets the plain one.
std::string_view prefixFor(std::string_view name) {
  const std::string key = upper(name);
  if (std::find(kWorksheetPrefixed.begin(), kWorksheetPrefixed.end(), key) !=
      kWorksheetPrefixed.end()) {
    return "_xlfn._xlws.";
  }
  // The search relies on kPrefixed being in byte order, where a dot sorts before letters: F.TEST
  // stands before FIELDVALUE. A name added in the wrong place may not be found.
  if (std::binary_search(kPrefixed.begin(), kPrefixed.end(), key)) return "_xlfn.";
  return {};
}

}  // namespace

std::string xlsxFormulaText(std::string_view formula) {
  std::string out;
  out.reserve(formula.size() + 16);
  std::size_t i = 0;
  while (i < formula.size()) {
    const char c = formula[i];
    // Operators, spaces, parentheses and $ keep this one-character step.
    std::size_t next = i + 1;
    if (c == '"' || c == '\'') {
      next = detail::quotedEnd(formula, i);
    } else if (c == '[') {
      // Bracketed text can hold a name followed by a parenthesis that is not a function call, so
      // it must not be searched.
      next = detail::bracketEnd(formula, i);
    } else if (c >= '0' && c <= '9') {
      // Numbers and row parts of references; never a function name.
      while (next < formula.size() && isNameChar(formula[next])) ++next;
    } else if (isNameStart(c)) {
      while (next < formula.size() && isNameChar(formula[next])) ++next;
      // Names without a parenthesis, such as cell references, stay as they are. The case is kept
      // too: xlookup(A1) becomes _xlfn.xlookup(A1).
      if (next < formula.size() && formula[next] == '(') {
        out += prefixFor(formula.substr(i, next - i));
      }
    }
    out.append(formula.substr(i, next - i));
    i = next;
  }
  return out;
}

}  // namespace tavro::formats
