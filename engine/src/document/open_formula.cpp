/*
 * Rewrites an editor formula in OpenDocument formula syntax, or returns nothing when some part has
 * no sure equivalent. openFormula walks the text once: before each token it lets lineRange try a
 * whole-column or whole-row reference, and otherwise takes the next token and writes its
 * counterpart. Blanks between tokens are copied from the source. callsUntranslatableFunction is a
 * separate scan that asks only whether a refused function is called. Offsets in both count from
 * the character after the equals sign.
 */
#include "tavro/document/open_formula.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "formula/tokenizer.hpp"

namespace tavro::document {
namespace {

// OpenDocument readers evaluate none of these the way the editor does, or not at all.
constexpr std::array<std::string_view, 9> kUntranslatable = {
    "FILTER", "INDIRECT", "LAMBDA", "LET", "OFFSET", "SEQUENCE", "SORT", "UNIQUE", "XLOOKUP"};

// Functions stored under another name in OpenDocument formulas; sorted by the editor's name.
// Readers that meet the editor's name answer #NAME?.
constexpr std::array<std::pair<std::string_view, std::string_view>, 76> kRenamed = {{
    {"BETA.DIST", "COM.MICROSOFT.BETA.DIST"},
    {"BETA.INV", "COM.MICROSOFT.BETA.INV"},
    {"BINOM.DIST", "COM.MICROSOFT.BINOM.DIST"},
    {"BINOM.INV", "COM.MICROSOFT.BINOM.INV"},
    {"CEILING", "COM.MICROSOFT.CEILING"},
    {"CEILING.MATH", "COM.MICROSOFT.CEILING.MATH"},
    {"CEILING.PRECISE", "COM.MICROSOFT.CEILING.PRECISE"},
    {"CHIDIST", "LEGACY.CHIDIST"},
    {"CHIINV", "LEGACY.CHIINV"},
    {"CHISQ.DIST", "COM.MICROSOFT.CHISQ.DIST"},
    {"CHISQ.DIST.RT", "COM.MICROSOFT.CHISQ.DIST.RT"},
    {"CHISQ.INV", "COM.MICROSOFT.CHISQ.INV"},
    {"CHISQ.INV.RT", "COM.MICROSOFT.CHISQ.INV.RT"},
    {"CHISQ.TEST", "COM.MICROSOFT.CHISQ.TEST"},
    {"CHITEST", "LEGACY.CHITEST"},
    {"CONCAT", "COM.MICROSOFT.CONCAT"},
    {"CONFIDENCE.NORM", "COM.MICROSOFT.CONFIDENCE.NORM"},
    {"CONFIDENCE.T", "COM.MICROSOFT.CONFIDENCE.T"},
    {"COVARIANCE.P", "COM.MICROSOFT.COVARIANCE.P"},
    {"COVARIANCE.S", "COM.MICROSOFT.COVARIANCE.S"},
    {"ERF.PRECISE", "COM.MICROSOFT.ERF.PRECISE"},
    {"ERFC.PRECISE", "COM.MICROSOFT.ERFC.PRECISE"},
    {"EXPON.DIST", "COM.MICROSOFT.EXPON.DIST"},
    {"F.DIST", "COM.MICROSOFT.F.DIST"},
    {"F.DIST.RT", "COM.MICROSOFT.F.DIST.RT"},
    {"F.INV", "COM.MICROSOFT.F.INV"},
    {"F.INV.RT", "COM.MICROSOFT.F.INV.RT"},
    {"F.TEST", "COM.MICROSOFT.F.TEST"},
    {"FDIST", "LEGACY.FDIST"},
    {"FINV", "LEGACY.FINV"},
    {"FLOOR", "COM.MICROSOFT.FLOOR"},
    {"FLOOR.MATH", "COM.MICROSOFT.FLOOR.MATH"},
    {"FLOOR.PRECISE", "COM.MICROSOFT.FLOOR.PRECISE"},
    {"FORECAST.LINEAR", "COM.MICROSOFT.FORECAST.LINEAR"},
    {"FORMULATEXT", "FORMULA"},
    {"GAMMA.DIST", "COM.MICROSOFT.GAMMA.DIST"},
    {"GAMMA.INV", "COM.MICROSOFT.GAMMA.INV"},
    {"GAMMALN.PRECISE", "COM.MICROSOFT.GAMMALN.PRECISE"},
    {"HYPGEOM.DIST", "COM.MICROSOFT.HYPGEOM.DIST"},
    {"IFS", "COM.MICROSOFT.IFS"},
    {"LOGNORM.DIST", "COM.MICROSOFT.LOGNORM.DIST"},
    {"LOGNORM.INV", "COM.MICROSOFT.LOGNORM.INV"},
    {"MAXIFS", "COM.MICROSOFT.MAXIFS"},
    {"MINIFS", "COM.MICROSOFT.MINIFS"},
    {"MODE.MULT", "COM.MICROSOFT.MODE.MULT"},
    {"MODE.SNGL", "COM.MICROSOFT.MODE.SNGL"},
    {"NEGBINOM.DIST", "COM.MICROSOFT.NEGBINOM.DIST"},
    {"NETWORKDAYS.INTL", "COM.MICROSOFT.NETWORKDAYS.INTL"},
    {"NORM.DIST", "COM.MICROSOFT.NORM.DIST"},
    {"NORM.INV", "COM.MICROSOFT.NORM.INV"},
    {"NORM.S.DIST", "COM.MICROSOFT.NORM.S.DIST"},
    {"NORM.S.INV", "COM.MICROSOFT.NORM.S.INV"},
    {"NORMSDIST", "LEGACY.NORMSDIST"},
    {"NORMSINV", "LEGACY.NORMSINV"},
    {"PERCENTILE.EXC", "COM.MICROSOFT.PERCENTILE.EXC"},
    {"PERCENTILE.INC", "COM.MICROSOFT.PERCENTILE.INC"},
    {"PERCENTRANK.EXC", "COM.MICROSOFT.PERCENTRANK.EXC"},
    {"PERCENTRANK.INC", "COM.MICROSOFT.PERCENTRANK.INC"},
    {"POISSON.DIST", "COM.MICROSOFT.POISSON.DIST"},
    {"QUARTILE.EXC", "COM.MICROSOFT.QUARTILE.EXC"},
    {"QUARTILE.INC", "COM.MICROSOFT.QUARTILE.INC"},
    {"RANK.AVG", "COM.MICROSOFT.RANK.AVG"},
    {"RANK.EQ", "COM.MICROSOFT.RANK.EQ"},
    {"STDEV.P", "COM.MICROSOFT.STDEV.P"},
    {"STDEV.S", "COM.MICROSOFT.STDEV.S"},
    {"SWITCH", "COM.MICROSOFT.SWITCH"},
    {"T.DIST", "COM.MICROSOFT.T.DIST"},
    {"T.DIST.2T", "COM.MICROSOFT.T.DIST.2T"},
    {"T.DIST.RT", "COM.MICROSOFT.T.DIST.RT"},
    {"T.INV", "COM.MICROSOFT.T.INV"},
    {"T.INV.2T", "COM.MICROSOFT.T.INV.2T"},
    {"T.TEST", "COM.MICROSOFT.T.TEST"},
    {"TEXTJOIN", "COM.MICROSOFT.TEXTJOIN"},
    {"VAR.P", "COM.MICROSOFT.VAR.P"},
    {"VAR.S", "COM.MICROSOFT.VAR.S"},
    {"WEIBULL.DIST", "COM.MICROSOFT.WEIBULL.DIST"},
}};

// The comparison is exact, so the name must already be in upper case.
bool refused(std::string_view upperName) {
  return std::find(kUntranslatable.begin(), kUntranslatable.end(), upperName) !=
         kUntranslatable.end();
}

std::string_view storedName(std::string_view upperName) {
  // The binary search needs kRenamed in byte order, where a dot sorts before letters: F.DIST
  // stands before FDIST. An entry out of place may not be found, and its function would then keep
  // the editor's name.
  const auto it = std::lower_bound(kRenamed.begin(), kRenamed.end(), upperName,
                                   [](const std::pair<std::string_view, std::string_view>& e,
                                      std::string_view n) { return e.first < n; });
  if (it != kRenamed.end() && it->first == upperName) return it->second;
  // IFS becomes COM.MICROSOFT.IFS, while SUM comes back unchanged. In that case the result views
  // the caller's own text, which must outlive it.
  return upperName;
}

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isNameChar(char c) {
  return isLetter(c) || isDigit(c) || c == '_' || c == '.';
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Quotes are written even where a plain name would do, and inner ones are doubled: Bob's becomes
// 'Bob''s'.
void appendQuotedSheet(std::string& out, std::string_view sheet) {
  out += '\'';
  for (char c : sheet) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
}

// One end of a whole-column or whole-row reference ("$A", "B", "3", "$10").
struct LineEnd {
  bool abs = false;
  std::string text;  // upper case
  bool column = false;
};

// Reads one end at i and moves i past it. On failure i may already have moved, so the caller must
// give up or start again from its own copy.
std::optional<LineEnd> lineEnd(std::string_view s, std::size_t& i) {
  LineEnd e;
  if (i < s.size() && s[i] == '$') {
    e.abs = true;
    ++i;
  }
  const std::size_t from = i;
  if (i < s.size() && isLetter(s[i])) {
    while (i < s.size() && isLetter(s[i]) && i - from < 4) e.text += upper(s[i++]);
    // The loop takes up to four letters so that an overlong name such as ABCD is seen and refused.
    // Among three-letter names alphabetical order is column order, so XFD passes and XFE does not.
    if (e.text.size() > 3 || (e.text.size() == 3 && e.text > "XFD")) return std::nullopt;
    e.column = true;
  } else {
    while (i < s.size() && isDigit(s[i]) && i - from < 8) e.text += s[i++];
    // Row 0 and leading zeros such as 01 are refused. At most seven digits remain, which fits a
    // long on any platform.
    if (e.text.empty() || e.text.size() > 7 || e.text[0] == '0') return std::nullopt;
    if (std::stol(e.text) > 1048576) return std::nullopt;
  }
  return e;
}

// A whole-column (A:C) or whole-row (2:5) reference at `at`, optionally sheet-qualified; the
// tokenizer has no token for these. Appends its bracketed form and returns where it ends.
std::optional<std::size_t> lineRange(std::string_view s, std::size_t at, std::string& out) {
  // Works on a copy of the position; the caller moves only when an end is returned.
  std::size_t i = at;
  std::optional<std::string> sheet;
  if (i < s.size() && s[i] == '\'') {
    std::string name;
    std::size_t j = i + 1;
    bool closed = false;
    while (j < s.size()) {
      if (s[j] == '\'') {
        // A doubled quote is part of the name: 'It''s'!A:A refers to the sheet It's.
        if (j + 1 < s.size() && s[j + 1] == '\'') {
          name += '\'';
          j += 2;
          continue;
        }
        closed = true;
        ++j;
        break;
      }
      name += s[j++];
    }
    // Quoted text counts as a sheet name only when closed and directly followed by an exclamation
    // mark.
    if (!closed || j >= s.size() || s[j] != '!') return std::nullopt;
    sheet = std::move(name);
    i = j + 1;
  } else {
    std::size_t j = i;
    while (j < s.size() && isNameChar(s[j])) ++j;
    // Without an exclamation mark i stays put, so the A in A:C is read as a column and not as a
    // sheet.
    if (j > i && j < s.size() && s[j] == '!') {
      sheet = std::string(s.substr(i, j - i));
      i = j + 1;
    }
  }
  auto first = lineEnd(s, i);
  // An ordinary range such as A1:B2 drops out here, because a digit and not a colon follows the A.
  if (!first || i >= s.size() || s[i] != ':') return std::nullopt;
  ++i;
  auto second = lineEnd(s, i);
  // Both ends must be of one kind; A:3 is no reference.
  if (!second || second->column != first->column) return std::nullopt;
  // The match must not be the start of something longer, as in A:C5 or 2:5.5; those are left to
  // the tokenizer.
  if (i < s.size() && (isNameChar(s[i]) || s[i] == '(' || s[i] == '!' || s[i] == '$')) {
    return std::nullopt;
  }
  std::string sheetPart;
  if (sheet) {
    // A span of sheets such as 'Jan:Mar'!A:C is not handled here.
    if (sheet->empty() || sheet->find(':') != std::string::npos) return std::nullopt;
    appendQuotedSheet(sheetPart, *sheet);
  }
  // Nothing has been added to out before this point, so after a failed attempt openFormula can go
  // on with the tokenizer.
  out += '[';
  // The sheet is repeated at both ends: Data!$A:C becomes ['Data'.$A:'Data'.C], and 2:5 becomes
  // [.2:.5].
  for (const LineEnd* e : {&*first, &*second}) {
    if (e == &*second) out += ':';
    out += sheetPart;
    out += '.';
    if (e->abs) out += '$';
    out += e->text;
  }
  out += ']';
  return i;
}

std::string cellPart(const Token& t) {
  std::string_view text = t.text;
  // The last exclamation mark is the separator, since a quoted sheet name may contain one itself.
  // Data!$b$2 gives $B$2.
  const std::size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) text = text.substr(bang + 1);
  std::string out;
  for (char c : text) out += upper(c);
  return out;
}

}  // namespace

bool callsUntranslatableFunction(std::string_view formula) {
  if (formula.empty() || formula.front() != '=') return false;
  Tokenizer tz(formula.substr(1));
  for (Token t = tz.next(); t.kind != Tok::Eof; t = tz.next()) {
    if (t.kind == Tok::Ident && refused(t.text)) {
      // A second tokenizer looks ahead so that the scan keeps its place. A name counts only when
      // an opening parenthesis follows; a bare OFFSET does not.
      Tokenizer peek(formula.substr(1));
      peek.seek(t.end);
      if (peek.next().kind == Tok::LParen) return true;
    }
  }
  return false;
}

std::optional<std::string> openFormula(std::string_view formula) {
  if (formula.empty() || formula.front() != '=') return std::nullopt;
  const std::string_view code = formula.substr(1);
  // The prefix marks the text as an OpenFormula expression.
  std::string out = "of:=";
  out.reserve(formula.size() + 16);
  Tokenizer tz(code);
  int arrayDepth = 0;
  std::size_t copied = 0;  // end of the last token written
  while (true) {
    std::size_t at = tz.position();
    while (at < code.size() && isBlankChar(code[at])) ++at;
    // Copies the blanks since the last token, so = A1 + 2 keeps its spacing and becomes of:= [.A1]
    // + 2. At the end of the formula this also carries over trailing blanks.
    out.append(code.substr(copied, at - copied));
    // Must run before the tokenizer, which would otherwise take such a reference apart. On success
    // the tokenizer is moved behind it.
    if (auto end = lineRange(code, at, out)) {
      tz.seek(*end);
      copied = *end;
      continue;
    }
    Token t = tz.next();
    if (t.kind == Tok::Eof) break;
    copied = t.end;
    switch (t.kind) {
      case Tok::String:
        // The token holds the bare text, so quotes are put back and inner ones doubled: say "hi"
        // is written as "say ""hi""".
        out += '"';
        for (char c : t.text) {
          if (c == '"') out += '"';
          out += c;
        }
        out += '"';
        break;
      case Tok::Number:
        // The source digits are copied, so no precision is lost by parsing and printing the number
        // again.
        out.append(code.substr(t.begin, t.end - t.begin));
        break;
      case Tok::Ident: {
        // Whether a name is a function depends on the next token, which a separate tokenizer reads
        // so that tz does not move.
        Tokenizer peek(code);
        peek.seek(t.end);
        if (peek.next().kind == Tok::LParen) {
          if (refused(t.text)) return std::nullopt;
          out += storedName(t.text);
        } else if (t.text == "TRUE" || t.text == "FALSE") {
          // OpenDocument has the logical constants as functions, so TRUE becomes TRUE(). A formula
          // that already says TRUE() takes the branch above and gets no second pair of
          // parentheses.
          out += t.text;
          out += "()";
        } else {
          // Other names keep the spelling of the source.
          out.append(code.substr(t.begin, t.end - t.begin));
        }
        break;
      }
      case Tok::Ref: {
        // Data!A1:b2 becomes ['Data'.A1:'Data'.B2]. A sheet span on a single cell, Jan:Mar!A1,
        // becomes a range over both sheets: ['Jan'.A1:'Mar'.A1].
        std::string firstSheet, lastSheet;
        const bool qualified = t.sheet != nullptr;
        bool span = false;
        if (qualified) {
          const std::string& s = *t.sheet;
          const std::size_t colon = s.find(':');
          if (colon != std::string::npos) {
            // A span has exactly two sheet names; a second colon or an empty name ends the
            // translation.
            if (s.find(':', colon + 1) != std::string::npos) return std::nullopt;
            firstSheet = s.substr(0, colon);
            lastSheet = s.substr(colon + 1);
            if (firstSheet.empty() || lastSheet.empty()) return std::nullopt;
            span = true;
          } else {
            firstSheet = s;
            lastSheet = s;
          }
        }
        // Starts as the cell itself, so that a sheet span without a cell range still has a second
        // end to write.
        std::string endCell = cellPart(t);
        // Two tokens are read ahead to find a range. If no reference follows a colon, line by line
        // translation resumes from this position and the main loop handles those tokens.
        const std::size_t afterFirst = tz.position();
        Token colon = tz.next();
        bool range = false;
        if (colon.kind == Tok::Colon) {
          Token second = tz.next();
          if (second.kind == Tok::Ref) {
            range = true;
            copied = second.end;
            if (second.sheet) {
              // The second end may name a sheet only if it repeats the first, ignoring ASCII case:
              // Data!A1:DATA!B2 passes, A1:Data!B2 does not.
              if (span || !qualified) return std::nullopt;
              const std::string& s2 = *second.sheet;
              if (s2.size() != firstSheet.size() ||
                  !std::equal(s2.begin(), s2.end(), firstSheet.begin(),
                              [](char a, char b) { return upper(a) == upper(b); })) {
                return std::nullopt;
              }
            }
            endCell = cellPart(second);
          }
        }
        if (!range) tz.seek(afterFirst);
        out += '[';
        if (qualified) appendQuotedSheet(out, firstSheet);
        out += '.';
        out += cellPart(t);
        if (range || span) {
          out += ':';
          if (qualified) appendQuotedSheet(out, lastSheet);
          out += '.';
          out += endCell;
        }
        out += ']';
        break;
      }
      case Tok::Structured:
        // Structured references have no counterpart here, so the whole formula is given up.
        return std::nullopt;
      case Tok::Op:
      case Tok::LParen:
      case Tok::RParen:
      case Tok::Colon:
        out += t.text;
        break;
      case Tok::Comma:
        // OpenDocument separates both arguments and array columns with semicolons and array rows
        // with bars: {1,2;3,4} becomes {1;2|3;4}.
        out += ';';
        break;
      case Tok::LBrace:
        ++arrayDepth;
        out += '{';
        break;
      case Tok::RBrace:
        // A closing brace without an opening one ends the translation; the depth never drops below
        // zero.
        if (arrayDepth == 0) return std::nullopt;
        --arrayDepth;
        out += '}';
        break;
      case Tok::Semicolon:
        // Outside an array the semicolon has no meaning as a row separator, so the formula is
        // refused.
        if (arrayDepth == 0) return std::nullopt;
        out += '|';
        break;
      case Tok::ErrorLit:
        out.append(code.substr(t.begin, t.end - t.begin));
        break;
      case Tok::Area:
        // Whole lines are written by lineRange above; a form it does not know stays a value.
        return std::nullopt;
      case Tok::Invalid:
        // Braces and semicolons that arrive as invalid tokens get the same treatment as the cases
        // above, with the same depth count.
        if (t.text == "{") {
          ++arrayDepth;
          out += '{';
        } else if (t.text == "}" && arrayDepth > 0) {
          --arrayDepth;
          out += '}';
        } else if (t.text == ";" && arrayDepth > 0) {
          out += '|';
        } else {
          // Error literals, stray brackets and characters the editor does not read.
          return std::nullopt;
        }
        break;
      case Tok::Eof:
        break;
    }
  }
  // An array left open yields no formula rather than a truncated one.
  if (arrayDepth != 0) return std::nullopt;
  return out;
}

}  // namespace tavro::document
