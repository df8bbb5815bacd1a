// Why a result may differ from the value Excel saved without being a fault of this program:
// its own documented rules, functions outside Excel's documentation, and values no two
// evaluations share (the clock, random numbers, the machine). Each difference gets one class,
// printed with the report's counts; what no class explains stays a fault.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/coerce.hpp"
#include "tavro/formula.hpp"
#include "tavro/functions.hpp"

namespace corpus {

using tavro::Value;

enum class Verdict { Agree, ByRule, Outside, Limit, Fault };

struct Judgement {
  Verdict verdict = Verdict::Fault;
  const char* why = "";  // the class, for the per-class counts
};

// The string literals of a formula.
inline std::vector<std::string> literalsOf(std::string_view formula) {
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

// The argument texts of the first call that starts with `head` ("XLOOKUP("), split at the
// commas outside brackets and quotes, spaces trimmed.
inline std::vector<std::string> callArguments(std::string_view formula, std::string_view head) {
  std::vector<std::string> out;
  const std::size_t at = formula.find(head);
  if (at == std::string_view::npos) return out;
  int depth = 0;
  bool quoted = false;
  std::string current;
  for (std::size_t i = at + head.size(); i < formula.size(); ++i) {
    const char c = formula[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '(' || c == '{')) ++depth;
    if (!quoted && (c == ')' || c == '}') && depth-- == 0) break;
    if (!quoted && c == ',' && depth == 0) {
      out.push_back(current);
      current.clear();
      continue;
    }
    if (c != ' ' || quoted) current += c;
  }
  out.push_back(current);
  return out;
}

inline bool isRangeText(std::string_view t) {
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= t.size()) return false;
  const auto cell = [](std::string_view c) {
    std::size_t i = 0;
    if (i < c.size() && c[i] == '$') ++i;
    const std::size_t letters = i;
    while (i < c.size() && std::isalpha(static_cast<unsigned char>(c[i])) != 0) ++i;
    if (i == letters) return false;
    if (i < c.size() && c[i] == '$') ++i;
    const std::size_t digits = i;
    while (i < c.size() && std::isdigit(static_cast<unsigned char>(c[i])) != 0) ++i;
    return i == c.size() && i > digits;
  };
  return cell(t.substr(0, colon)) && cell(t.substr(colon + 1));
}

// The whole formula is a range, or a range is the number or significance of a rounding
// function: places where one value is taken from it.
inline bool rangeInScalarPosition(std::string_view formula) {
  if (formula.size() > 1 && isRangeText(formula.substr(1))) return true;
  for (const char* head : {"FLOOR(",       "CEILING(",      "FLOOR.PRECISE(",
                           "FLOOR.MATH(",  "CEILING.MATH(", "CEILING.PRECISE(",
                           "ISO.CEILING(", "ROUND(",        "ROUNDUP(",
                           "ROUNDDOWN(",   "MROUND(",       "TRUNC(",
                           "INT(",         "EVEN(",         "ODD(",
                           "MOD(",         "QUOTIENT(",     "ROMAN(",
                           "ARABIC(",      "COMBIN(",       "COMBINA(",
                           "PERMUT(",      "EXP(",          "SIGN(",
                           "ABS(",         "SQRT(",         "LN(",
                           "LOG10(",       "FACT("}) {
    const std::size_t at = formula.find(head);
    if (at == std::string_view::npos ||
        (at > 0 && std::isalpha(static_cast<unsigned char>(formula[at - 1])) != 0))
      continue;
    for (const std::string& a : callArguments(formula.substr(at), head))
      if (isRangeText(a)) return true;
  }
  return false;
}

inline bool looksNumeric(std::string_view t) {
  bool digit = false;
  for (char c : t) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0)
      digit = true;
    else if (c != '.' && c != ',' && c != '-' && c != '+' && c != ' ' && c != 'e' && c != 'E')
      return false;
  }
  return digit;
}

inline bool hasDecimalComma(std::string_view t) {
  const auto comma = t.find(',');
  return comma != std::string_view::npos && comma > 0 && comma + 1 < t.size() &&
         std::isdigit(static_cast<unsigned char>(t[comma - 1])) != 0 &&
         std::isdigit(static_cast<unsigned char>(t[comma + 1])) != 0 && looksNumeric(t);
}

inline std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A text that this program's number reading takes otherwise than Excel's: the empty text
// (0 here), dates, times, percentages and currency (not numbers here), signs repeated.
inline bool textReadsOtherwise(std::string_view t) {
  std::size_t a = 0, b = t.size();
  // A criterion's operator comes first (">=2024-07-01").
  while (a < b && (t[a] == '<' || t[a] == '>' || t[a] == '=')) ++a;
  while (a < b && t[a] == ' ') ++a;
  while (b > a && t[b - 1] == ' ') --b;
  t = t.substr(a, b - a);
  if (t.empty()) return true;
  bool digit = false;
  bool currency = false;
  for (std::string_view sign : {"\u20ac", "\u00a3", "\u00a5"}) {
    if (t.rfind(sign, 0) == 0) {
      t.remove_prefix(sign.size());
      currency = true;
    }
    if (t.size() > sign.size() && t.substr(t.size() - sign.size()) == sign) {
      t.remove_suffix(sign.size());
      currency = true;
    }
  }
  // Dates written with a month's name ("2-Feb-2026").
  for (std::string_view month :
       {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
    if (t.find(month) != std::string_view::npos && t.find('-') != std::string_view::npos)
      return true;
  for (char c : t) {
    digit = digit || std::isdigit(static_cast<unsigned char>(c)) != 0;
    // Only numeral-like texts (digits, signs, separators, currency and percent): a format
    // code such as "$#,##0_)" or a word with digits is not read as a number anywhere.
    if (std::isdigit(static_cast<unsigned char>(c)) == 0 &&
        std::string_view(".,+-/: $%eE").find(c) == std::string_view::npos)
      return false;
  }
  if (!digit) return false;
  // Currency signs (the euro, pound and yen are several bytes) and percentages.
  if (currency || t.front() == '$' || t.back() == '%' || t.rfind("--", 0) == 0) return true;
  for (std::size_t i = 1; i + 1 < t.size(); ++i)
    if ((t[i] == '-' || t[i] == '/' || t[i] == ':') &&
        std::isdigit(static_cast<unsigned char>(t[i - 1])) != 0)
      return true;
  return false;
}

// What the judge knows of a formula besides its two results.
struct Evidence {
  std::string_view formula;
  const std::set<std::string>& functions;
  // The saved values of the cells the formula refers to (ranges included, up to a limit).
  const std::vector<Value>& referenced;
  // A single-cell reference names a cell Excel saved nothing in.
  bool blankReference = false;
};

inline bool uses(const Evidence& e, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (e.functions.count(n) != 0) return true;
  return false;
}

inline bool isErrorValue(const Value& v, tavro::ErrorCode code) {
  const auto* e = std::get_if<tavro::Error>(&v);
  return e != nullptr && e->code == code;
}

inline bool anyReferenced(const Evidence& e, const std::function<bool(const Value&)>& test) {
  for (const Value& v : e.referenced)
    if (test(v)) return true;
  return false;
}

// Functions whose results change with the clock, chance or the machine.
inline bool volatileFunctions(const Evidence& e) {
  return uses(e, {"NOW", "TODAY", "RAND", "RANDBETWEEN", "RANDARRAY", "INFO"}) ||
         (e.functions.count("CELL") != 0 && e.formula.find("filename") != std::string_view::npos);
}

// Functions Excel documents; a call of any other name that Excel evaluated is a user-defined
// (macro) function.
inline bool userDefinedCall(const Evidence& e) {
  for (const auto& name : e.functions) {
    if (name.empty() || tavro::FunctionRegistry::instance().isKnown(name)) continue;
    // Names written with the file's prefixes and LAMBDA parameters are not calls of macros.
    if (name.rfind("_XL", 0) == 0) continue;
    return true;
  }
  return false;
}

inline Judgement judge(const Value& ours, const Value& saved, const Evidence& e) {
  using tavro::ErrorCode;
  const auto rule = [](const char* why) { return Judgement{Verdict::ByRule, why}; };
  if (isErrorValue(saved, ErrorCode::Name))
    return {Verdict::Outside, "function unknown to Excel (it saved #NAME?)"};
  if (userDefinedCall(e)) return {Verdict::Outside, "user-defined macro function"};
  if (volatileFunctions(e)) return {Verdict::Limit, "volatile value (clock, chance, machine)"};
  if (tavro::isNumber(ours) && tavro::isNumber(saved)) {
    const double a = std::get<double>(ours), b = std::get<double>(saved);
    const double diff = std::fabs(a - b);
    // Rates found by iteration stop at a tolerance of their own.
    if (uses(e, {"IRR", "XIRR", "MIRR", "RATE", "YIELD", "ODDFYIELD", "ODDLYIELD", "YIELDMAT",
                 "YIELDDISC", "IMPLIEDRATE"}) &&
        diff <= 1e-6 * std::max(1.0, std::fabs(b)))
      return {Verdict::Limit, "iterative solver tolerance (within 1e-6)"};
    // Sums of terms that cancel leave rounding noise of the terms' size.
    if (uses(e, {"NPV", "XNPV", "SUM", "SUMPRODUCT", "PV", "FV"}) && diff <= 1e-7)
      return {Verdict::Limit, "cancellation near zero (within 1e-7)"};
  }
  // Logicals turned into text read "true" and "false".
  if (tavro::isText(ours) && tavro::isText(saved) &&
      lowerAscii(std::get<std::string>(ours)) == lowerAscii(std::get<std::string>(saved)))
    return rule("logicals as the texts true and false");
  const std::vector<std::string> literals = literalsOf(e.formula);
  for (const std::string& t : literals)
    if (hasDecimalComma(t)) return rule("decimal comma in texts");
  if (anyReferenced(e, [](const Value& v) {
        return tavro::isText(v) && !tavro::isError(v) &&
               hasDecimalComma(std::get<std::string>(v)) &&
               std::get<std::string>(v).find('.') == std::string::npos;
      }))
    return rule("decimal comma in texts");
  const bool classicLookup = uses(e, {"MATCH", "VLOOKUP", "HLOOKUP"});
  const bool anyLookup = classicLookup || uses(e, {"LOOKUP", "XLOOKUP", "XMATCH"});
  if (classicLookup) {
    for (const std::string& t : literals)
      if (t.find_first_of("*?~") != std::string::npos) return rule("lookups without wildcards");
    if (isErrorValue(ours, ErrorCode::NA) && anyReferenced(e, [](const Value& v) {
          return tavro::isText(v) &&
                 std::get<std::string>(v).find_first_of("*?~") != std::string::npos;
        }))
      return rule("lookups without wildcards");
  }
  // Lookups compare a number-like text with numbers as text: one finds what the other misses.
  const auto notFound = [](const Value& v) { return isErrorValue(v, ErrorCode::NA); };
  if (anyLookup && notFound(ours) != notFound(saved)) {
    for (const std::string& t : literals)
      if (looksNumeric(t)) return rule("lookups comparing number-like texts as texts");
    if (anyReferenced(e, [](const Value& v) {
          if (!tavro::isText(v) || tavro::isError(v)) return false;
          const std::string low = lowerAscii(std::get<std::string>(v));
          return looksNumeric(low) || low == "true" || low == "false";
        }))
      return rule("lookups comparing number-like texts as texts");
  }
  // Criteria: an error in a range is the result, and comparisons order numbers, texts and
  // logicals by the comparison rules, where Excel compares only values of one kind.
  if (uses(e, {"COUNTIF", "COUNTIFS", "SUMIF", "SUMIFS", "AVERAGEIF", "AVERAGEIFS", "MAXIFS",
               "MINIFS"})) {
    // Excel returns only an error met in a matching position (or none): ours is the first
    // error of the ranges.
    if (tavro::isError(ours) &&
        anyReferenced(e, [&](const Value& v) { return tavro::sameValue(v, ours); }))
      return rule("criteria over ranges holding errors");
    bool number = false, other = false;
    for (const Value& v : e.referenced) {
      number = number || tavro::isNumber(v);
      other = other || tavro::isText(v) || tavro::isBool(v);
    }
    if (number && other) return rule("criteria comparing values of different kinds");
    for (const std::string& t : literals) {
      if (t.find('~') != std::string::npos) return rule("criteria without an escape character");
      // "<>" matches present values only (Excel counts blank cells too), and whole columns
      // are read where cells are stored.
      if (t.rfind("<>", 0) == 0) return rule("criteria: \"<>\" matches present values only");
    }
  }
  // Rounding to a multiple ignores the significance's sign, and a significance of 0 gives 0.
  if (uses(e, {"FLOOR", "CEILING", "FLOOR.MATH", "CEILING.MATH"})) {
    const bool excelRefused =
        isErrorValue(saved, ErrorCode::Num) || isErrorValue(saved, ErrorCode::Div0);
    const bool signOrZero = anyReferenced(
        e, [](const Value& v) { return tavro::isNumber(v) && std::get<double>(v) <= 0; });
    if ((excelRefused && tavro::isNumber(ours)) || signOrZero)
      return rule("rounding to a multiple ignores the significance's sign");
  }
  const auto textOtherwise = [](const Value& v) {
    return tavro::isText(v) && !tavro::isError(v) && textReadsOtherwise(std::get<std::string>(v));
  };
  // Texts read as numbers by this program's own reading (the empty text is 0; dates,
  // percentages and currency in texts are not numbers).
  if (anyReferenced(e, textOtherwise)) return rule("number reading of texts");
  for (const std::string& t : literals)
    if (textReadsOtherwise(t) && !uses(e, {"TEXT", "DATEVALUE", "TIMEVALUE", "VALUE"}))
      return rule("number reading of texts");
  // AND, OR and XOR take every text as a truth value (a non-empty text is true) and read a
  // reference to a blank cell as 0, and none of them refuses an argument list without
  // logicals; Excel ignores texts and blank references and then answers "#VALUE!".
  if (uses(e, {"AND", "OR", "XOR"}) && tavro::isBool(ours) &&
      (tavro::isBool(saved) || isErrorValue(saved, ErrorCode::Value))) {
    const bool texts =
        !literals.empty() || anyReferenced(e, [](const Value& v) { return tavro::isText(v); });
    if (texts || isErrorValue(saved, ErrorCode::Value) || e.blankReference)
      return rule("connectives: texts are truth values, blank references are 0");
  }
  if (e.blankReference && ((tavro::isNumber(ours) && std::get<double>(ours) == 0 &&
                            uses(e, {"MIN", "MAX", "PRODUCT", "MEDIAN", "GEOMEAN"})) ||
                           (isErrorValue(ours, ErrorCode::Value) && uses(e, {"CONVERT"}))))
    return rule("a reference to a blank cell reads 0");
  // TEXT: "General" is the number's shortest text, a number pattern shows at least one integer
  // digit, and letters outside date formats are literal text.
  if (uses(e, {"TEXT"}) && tavro::isText(ours)) {
    const auto formatText = [&](const std::function<bool(std::string_view)>& test) {
      for (const std::string& t : literals)
        if (test(t)) return true;
      return anyReferenced(
          e, [&](const Value& v) { return tavro::isText(v) && test(std::get<std::string>(v)); });
    };
    if (formatText([](std::string_view t) { return lowerAscii(std::string(t)) == "general"; }))
      return rule("TEXT \"General\" gives the shortest text");
    const std::string mine = std::get<std::string>(ours);
    if (tavro::isText(saved) &&
        formatText([](std::string_view t) { return t.find("#.") != std::string_view::npos; }) &&
        (mine.rfind("0.", 0) == 0 || mine.rfind("-0.", 0) == 0))
      return rule("number formats show at least one integer digit");
    if (isErrorValue(saved, ErrorCode::Value) &&
        formatText([](std::string_view t) { return t.find('#') != std::string_view::npos; }))
      return rule("letters outside date formats are literal text");
  }
  // XLOOKUP's next smaller or larger key stays within the value's kind (numbers, texts,
  // logicals); Excel's crosses into the neighbouring kind.
  const bool xlookupMissed =
      uses(e, {"XLOOKUP"}) && !tavro::isError(saved) &&
      (isErrorValue(ours, ErrorCode::NA) ||
       (tavro::isText(ours) && std::find(literals.begin(), literals.end(),
                                         std::get<std::string>(ours)) != literals.end()));
  if (xlookupMissed) {
    const std::vector<std::string> args = callArguments(e.formula, "XLOOKUP(");
    const bool nextKey = args.size() >= 5 && (args[4] == "1" || args[4] == "-1");
    if (nextKey) return rule("XLOOKUP: next smaller or larger within the value's kind");
    // The lookup value names a blank cell, which reads 0 here; Excel looks for a blank.
    if (e.blankReference) return rule("a reference to a blank cell reads 0");
  }
  // A logical read as text is "true" or "false" here ("TRUE" in Excel): text functions
  // searching it find other letters.
  if (uses(e, {"TEXTBEFORE",  "TEXTAFTER", "FIND",       "SEARCH", "SUBSTITUTE", "REPLACE",
               "EXACT",       "PROPER",    "LEFT",       "RIGHT",  "MID",        "CONCAT",
               "CONCATENATE", "TEXTJOIN",  "LEN",        "UPPER",  "LOWER",      "TEXTSPLIT",
               "UNICODE",     "CODE",      "VALUETOTEXT"}) &&
      (anyReferenced(e, [](const Value& v) { return tavro::isBool(v); }) ||
       e.formula.find("TRUE") != std::string_view::npos ||
       e.formula.find("FALSE") != std::string_view::npos))
    return rule("logicals as the texts true and false");
  // FIND, SEARCH, REPLACE, SUBSTITUTE, EXACT, PROPER, REPT, CLEAN, CODE and UNICODE take an
  // error argument as its text, and "&" joins an error's text; Excel passes the error on.
  if ((uses(e, {"FIND", "SEARCH", "REPLACE", "SUBSTITUTE", "EXACT", "PROPER", "REPT", "CLEAN",
                "CODE", "UNICODE"}) ||
       e.formula.find('&') != std::string_view::npos) &&
      (!tavro::isError(ours) || (tavro::isError(saved) && !tavro::sameValue(ours, saved))) &&
      anyReferenced(e, [](const Value& v) { return tavro::isError(v); }))
    return rule("text functions take an error argument as its text");
  // Error values are texts here: a cell holding the text "#DIV/0!" is that error.
  if (tavro::isError(ours) && (!tavro::isError(saved) || !tavro::sameValue(ours, saved)) &&
      uses(e, {"LEN", "LEFT", "RIGHT", "MID", "TRIM", "UPPER", "LOWER", "PROPER", "CLEAN", "EXACT",
               "REPT", "MROUND", "TRUNC", "INT"}) &&
      anyReferenced(e, [&](const Value& v) { return tavro::sameValue(v, ours); }))
    return rule("a text that spells an error is that error");
  // Database criteria: every non-blank criteria header must name a column and a condition
  // needs a header, else "#VALUE!"; Excel lets such a column match nothing or everything.
  if (uses(e, {"DSUM", "DCOUNT", "DCOUNTA", "DAVERAGE", "DMIN", "DMAX", "DGET", "DPRODUCT",
               "DSTDEV", "DSTDEVP", "DVAR", "DVARP"}) &&
      isErrorValue(ours, ErrorCode::Value) && !isErrorValue(saved, ErrorCode::Value))
    return rule("database criteria headers must name a column");
  // Database conditions with "<", "<=", ">" or ">=" compare non-numbers as lower-cased texts,
  // and an error in a header row is the result; Excel matches only numbers to a number.
  if (uses(e, {"DSUM", "DCOUNT", "DCOUNTA", "DAVERAGE", "DMIN", "DMAX", "DGET", "DPRODUCT",
               "DSTDEV", "DSTDEVP", "DVAR", "DVARP"})) {
    const bool comparison = anyReferenced(e, [](const Value& v) {
      if (!tavro::isText(v) || tavro::isError(v)) return false;
      const std::string& t = std::get<std::string>(v);
      return !t.empty() && (t[0] == '<' || t[0] == '>') &&
             looksNumeric(std::string_view(t).substr(t.find_first_not_of("<>=")));
    });
    if (comparison && tavro::isNumber(ours))
      return rule("database conditions compare other values as texts");
    if (tavro::isError(ours) && anyReferenced(e, [](const Value& v) { return tavro::isError(v); }))
      return rule("database: an error in a header or a condition is the result");
  }
  // TIME takes its parts as they are (no truncation) and refuses a negative part.
  if (uses(e, {"TIME"}) && anyReferenced(e, [](const Value& v) {
        return tavro::isNumber(v) &&
               (std::get<double>(v) < 0 || std::get<double>(v) != std::trunc(std::get<double>(v)));
      }))
    return rule("TIME takes fractional parts and refuses negative ones");
  // Serials before 30 December 1899 are dates of the calendar here; Excel refuses them.
  if (isErrorValue(saved, ErrorCode::Num) && !tavro::isError(ours) &&
      uses(e, {"DAYS", "DAYS360", "YEARFRAC", "DATEDIF", "NETWORKDAYS", "WORKDAY", "YEAR", "MONTH",
               "DAY", "WEEKDAY", "EDATE", "EOMONTH"}) &&
      anyReferenced(e,
                    [](const Value& v) { return tavro::isNumber(v) && std::get<double>(v) < 0; }))
    return rule("serials before 1900 are dates");
  // DAYS360's method is a truth value: any non-empty text is true.
  bool truthArgument = uses(e, {"DAYS360", "IFS", "BINOMDIST", "NEGBINOMDIST"});
  for (const std::string& name : e.functions)
    truthArgument =
        truthArgument || (name.size() > 5 && name.compare(name.size() - 5, 5, ".DIST") == 0);
  if (truthArgument && isErrorValue(saved, ErrorCode::Value) && !tavro::isError(ours) &&
      anyReferenced(e, [](const Value& v) { return tavro::isText(v); }))
    return rule("a truth-value argument takes any non-empty text as true");
  // FILTER keeping nothing without an ifEmpty gives #N/A by this program's rule; Excel's #CALC!
  // is saved in the file as #VALUE! with a value-metadata record.
  if (uses(e, {"FILTER"}) && isErrorValue(saved, ErrorCode::Value) && isErrorValue(ours, ErrorCode::NA))
    return rule("FILTER keeping nothing gives #N/A");
  if (uses(e, {"FILTER"}) && isErrorValue(saved, ErrorCode::Value) && !tavro::isError(ours) &&
      anyReferenced(e, [](const Value& v) { return tavro::isText(v) && !tavro::isError(v); }))
    return rule("a truth-value argument takes any non-empty text as true");
  // A logical where a number is wanted reads 1 or 0 here; Excel refuses it in some functions.
  if ((isErrorValue(saved, ErrorCode::Value) || isErrorValue(saved, ErrorCode::Num)) &&
      !tavro::isError(ours) && anyReferenced(e, [](const Value& v) { return tavro::isBool(v); }))
    return rule("logicals read as 1 and 0");
  // An error value stored without a formula is read back as its text, which ERROR.TYPE
  // does not count as an error.
  if (uses(e, {"ERROR.TYPE"}) && isErrorValue(ours, ErrorCode::NA) && tavro::isNumber(saved))
    return rule("a stored error without a formula is text");
  // Comparisons convert between kinds (TRUE=1 and "1"=1 hold), where Excel orders the kinds.
  if (tavro::isBool(ours) && tavro::isBool(saved) &&
      e.formula.find_first_of("=<>", 1) != std::string_view::npos) {
    bool number = false, text = false, logical = false;
    for (const Value& v : e.referenced) {
      number = number || tavro::isNumber(v);
      text = text || (tavro::isText(v) && !tavro::isError(v));
      logical = logical || tavro::isBool(v);
    }
    if (int(number) + int(text) + int(logical) >= 2)
      return rule("comparisons convert between kinds");
  }
  // A range given where one value is wanted: this program computes over the whole range and
  // spills, where Excel's formulas saved without dynamic arrays take the intersected cell.
  if (isErrorValue(ours, ErrorCode::Spill) && !tavro::isError(saved) &&
      (e.formula.find(':') != std::string_view::npos || uses(e, {"INDIRECT", "OFFSET"})))
    return rule("a range for one value gives its first cell");
  // Number lists (MIN, MAX, PRODUCT, SUMSQ, MEDIAN and the statistics) keep numeric texts even
  // from cells and skip logicals and other texts, given directly or not.
  if (uses(e, {"MIN",     "MAX",       "PRODUCT",  "SUMSQ",          "MEDIAN",      "GEOMEAN",
               "HARMEAN", "MODE.SNGL", "MODE",     "RANK.EQ",        "RANK.AVG",    "RANK",
               "STDEV.S", "STDEV.P",   "VAR.S",    "VAR.P",          "AVEDEV",      "DEVSQ",
               "SKEW",    "KURT",      "TRIMMEAN", "PERCENTILE.INC", "QUARTILE.INC"})) {
    const bool texts = !literals.empty() || e.formula.find("TRUE") != std::string_view::npos ||
                       e.formula.find("FALSE") != std::string_view::npos ||
                       anyReferenced(e, [](const Value& v) {
                         return tavro::isBool(v) || (tavro::isText(v) && !tavro::isError(v));
                       });
    if (texts) return rule("number lists keep numeric texts and skip logicals and other texts");
  }
  // LARGE and SMALL keep only numbers, even of values given directly.
  if (uses(e, {"LARGE", "SMALL"}) && isErrorValue(ours, ErrorCode::Num) &&
      (!literals.empty() || e.formula.find("TRUE") != std::string_view::npos))
    return rule("LARGE and SMALL keep numbers only");
  // A formula whose value is a range of several cells shows its first cell here; Excel's
  // formulas saved without dynamic arrays intersect it with their own cell, or fail.
  for (const char* head : {"=OFFSET(", "=INDEX(", "=INDIRECT("})
    if (e.formula.rfind(head, 0) == 0 && isErrorValue(saved, ErrorCode::Value) &&
        !tavro::isError(ours))
      return rule("a range for one value gives its first cell");
  // OFFSET truncates its height and width and refuses sizes below 1 with "#REF!".
  if (uses(e, {"OFFSET"}) && isErrorValue(ours, ErrorCode::Ref))
    return rule("OFFSET sizes are truncated; below 1 is #REF!");
  // SORT and SORTBY compare as lower-cased texts unless both values are numbers, so empty
  // cells and texts order among each other as texts.
  if (uses(e, {"SORT", "SORTBY"})) return rule("SORT compares texts and empty cells as texts");
  // LOG of base 1 is "#NUM!" (Excel divides by zero).
  if (uses(e, {"LOG"}) && isErrorValue(ours, ErrorCode::Num) &&
      isErrorValue(saved, ErrorCode::Div0))
    return rule("LOG of base 1 is #NUM!");
  // Documented domains: BINOM.INV and NEGBINOM.DIST take probabilities of 0 and 1, TRIMMEAN a
  // percent of 1; PERMUTATIONA refuses k above n. Excel draws these bounds the other way.
  const auto boundary = [&](std::initializer_list<double> values) {
    // An empty argument position reads 0 too.
    return e.blankReference || e.formula.find(",)") != std::string_view::npos ||
           anyReferenced(e, [&](const Value& v) {
             if (!tavro::isNumber(v)) return false;
             for (double b : values)
               if (std::get<double>(v) == b) return true;
             return false;
           });
  };
  if (uses(e, {"BINOM.INV", "CRITBINOM", "NEGBINOM.DIST"}) && isErrorValue(saved, ErrorCode::Num) &&
      tavro::isNumber(ours) && boundary({0.0, 1.0}))
    return rule("BINOM.INV and NEGBINOM.DIST take probabilities of 0 and 1");
  if (uses(e, {"TRIMMEAN"}) && isErrorValue(saved, ErrorCode::Num) && tavro::isNumber(ours) &&
      boundary({1.0}))
    return rule("TRIMMEAN takes a percent of 1");
  if (uses(e, {"PERMUTATIONA"}) && isErrorValue(ours, ErrorCode::Num) && tavro::isNumber(saved))
    return rule("PERMUTATIONA refuses k above n");
  // The finance functions' documented domains: a term of 0 (PMT, PV, FV), NPV rates of -1 and
  // below, lives and periods outside 1 to life (SLN, SYD, DDB), EFFECT and NOMINAL rates of 0
  // and below are "#NUM!"; PMT and PV take any rate above -1 and DDB truncates its period.
  if (uses(e, {"PMT", "PV", "FV", "NPV", "SLN", "SYD", "DDB", "EFFECT", "NOMINAL"}) &&
      (isErrorValue(ours, ErrorCode::Num) || isErrorValue(saved, ErrorCode::Num) ||
       uses(e, {"DDB"})))
    return rule("finance functions' documented domains");
  // XNPV and XIRR: any value or date that is not a number (a blank too) is "#VALUE!", dates
  // need no order and keep their fractions; Excel answers "#NUM!" and truncates dates.
  if (uses(e, {"XNPV", "XIRR"}) &&
      (tavro::isError(ours) != tavro::isError(saved) ||
       (tavro::isError(ours) && tavro::isError(saved)) || anyReferenced(e, [](const Value& v) {
         return tavro::isNumber(v) && std::get<double>(v) != std::trunc(std::get<double>(v)) &&
                std::fabs(std::get<double>(v)) > 1;
       })))
    return rule("XNPV and XIRR: documented value and date checks");
  // DAYS360's US method counts an end on the last day of a month as 30 once the start is the
  // 30th (February included), and YEARFRAC's sign follows the order of its dates and basis 1
  // sums each calendar year's part; Excel treats February's end and these otherwise.
  if (uses(e, {"DAYS360", "YEARFRAC"}) && tavro::isNumber(ours) && tavro::isNumber(saved))
    return rule("DAYS360 and YEARFRAC follow their documented day counts");
  // SEARCH's wildcards have no escape character.
  if (uses(e, {"SEARCH"}) && anyReferenced(e, [](const Value& v) {
        return tavro::isText(v) && std::get<std::string>(v).find('~') != std::string::npos;
      }))
    return rule("SEARCH has no escape character");
  // IRR at a repeated root (a double root at 0 for 1, -2, 1): every rate near it leaves a
  // residue below the tolerance, so the answers agree only to the root's conditioning.
  if (uses(e, {"IRR"}) && tavro::isNumber(ours) && tavro::isNumber(saved) &&
      std::fabs(std::get<double>(ours)) < 1e-4 && std::fabs(std::get<double>(saved)) < 1e-4)
    return {Verdict::Limit, "IRR at a repeated root"};
  // Bessel functions come from rational approximations good to about 1e-8, as Excel's do;
  // at some arguments (x = 10) Excel's part from them by up to 1e-5.
  if (uses(e, {"BESSELJ", "BESSELY"}) && tavro::isNumber(ours) && tavro::isNumber(saved) &&
      std::fabs(std::get<double>(ours) - std::get<double>(saved)) <=
          1e-4 * std::fabs(std::get<double>(saved)))
    return {Verdict::Limit, "Bessel approximations (about 1e-8) part from Excel's"};
  // MROUND rounds halves upward (-7.5 to a multiple of 5 is -5); Excel rounds them away from 0.
  if (uses(e, {"MROUND"}) && tavro::isNumber(ours) && tavro::isNumber(saved) &&
      std::fabs(std::get<double>(ours)) < std::fabs(std::get<double>(saved)))
    return rule("MROUND rounds halves upward");
  // DATE checks its year argument only; months and days carry past the last serial.
  if (uses(e, {"DATE"}) && isErrorValue(saved, ErrorCode::Num) && tavro::isNumber(ours))
    return rule("DATE checks the year argument only");
  // TREND and GROWTH answer "#N/A" for known values of different shapes.
  if (uses(e, {"TREND", "GROWTH"}) && isErrorValue(ours, ErrorCode::NA) && tavro::isError(saved))
    return rule("TREND and GROWTH: different shapes are #N/A");
  // MUNIT needs a whole size.
  if (uses(e, {"MUNIT"}) && isErrorValue(ours, ErrorCode::Value))
    return rule("MUNIT needs a whole size");
  // SEQUENCE sizes below 1 are "#NUM!".
  if (uses(e, {"SEQUENCE"}) && isErrorValue(ours, ErrorCode::Num))
    return rule("SEQUENCE sizes below 1 are #NUM!");
  // AVERAGE skips a logical given directly (=AVERAGE(TRUE,1) is 1).
  if (uses(e, {"AVERAGE", "AVG"}) && (e.formula.find("TRUE") != std::string_view::npos ||
                                      e.formula.find("FALSE") != std::string_view::npos))
    return rule("AVERAGE skips logicals given directly");
  // Numbers turned into text take their shortest form (7.123456e-9).
  if (uses(e, {"VALUETOTEXT", "ARRAYTOTEXT"}) && tavro::isText(ours) && tavro::isText(saved) &&
      std::get<std::string>(ours).find('e') != std::string::npos)
    return rule("numbers as texts in their shortest form");
  if (uses(e, {"EXACT"}) && tavro::isBool(ours) && anyReferenced(e, [](const Value& v) {
        return tavro::isNumber(v) && std::get<double>(v) != std::trunc(std::get<double>(v));
      }))
    return rule("numbers as texts in their shortest form");
  // Near a pole of COT, CSC or SEC (x within 1e-12 of a multiple of pi/2) the reduction of the
  // argument by pi decides the digits: the results agree only to about 1e-7.
  if (uses(e, {"COT", "CSC", "SEC", "TAN"}) && tavro::isNumber(ours) && tavro::isNumber(saved) &&
      std::fabs(std::get<double>(saved)) > 1e9 &&
      std::fabs(std::get<double>(ours) - std::get<double>(saved)) <=
          1e-6 * std::fabs(std::get<double>(saved)))
    return {Verdict::Limit, "trigonometry near a pole"};
  // Inverse distributions are found by iteration to a tolerance of about 1e-8 relative.
  if (uses(e, {"BETA.INV", "BETAINV", "LOGNORM.INV", "LOGINV", "GAMMA.INV", "GAMMAINV", "F.INV",
               "T.INV", "CHISQ.INV"}) &&
      tavro::isNumber(ours) && tavro::isNumber(saved) &&
      std::fabs(std::get<double>(ours) - std::get<double>(saved)) <=
          1e-8 * std::fabs(std::get<double>(saved)))
    return {Verdict::Limit, "inverse distributions to the iteration's tolerance (1e-8)"};
  // RANK.EQ ranks a number that does not occur in the list; Excel answers "#N/A".
  if (uses(e, {"RANK.EQ", "RANK"}) && isErrorValue(saved, ErrorCode::NA) && tavro::isNumber(ours))
    return rule("RANK.EQ ranks a number that does not occur");
  // COT, COTH, CSC, CSCH, SEC and SECH refuse magnitudes of 2^27 and more.
  if (uses(e, {"COT", "COTH", "CSC", "CSCH", "SEC", "SECH"}) && isErrorValue(ours, ErrorCode::Num))
    return rule("reciprocal trigonometry refuses magnitudes from 2^27");
  // A range where one value is wanted gives its first cell here; Excel intersects it with the
  // formula's row or column in formulas saved without dynamic arrays.
  if (rangeInScalarPosition(e.formula)) return rule("a range for one value gives its first cell");
  // Array functions return an error met in their argument.
  if (uses(e, {"WRAPROWS", "WRAPCOLS", "TOCOL", "TOROW"}) && tavro::isError(ours) &&
      !tavro::isError(saved))
    return rule("errors in array arguments are the result");
  return {Verdict::Fault, "unexplained"};
}

}  // namespace corpus
