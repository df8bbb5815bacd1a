// Family: REGEXTEST, REGEXEXTRACT and REGEXREPLACE on the engine's own backtracking matcher,
// so that patterns behave the same natively and in WebAssembly. Patterns of the shapes that
// invite catastrophic backtracking are refused up front; any other pattern that needs more
// than a fixed number of matcher steps gives "#VALUE!" instead of blocking the editor.
#include <cmath>

#include "functions/families.hpp"
#include "functions/regex_engine.hpp"
#include "functions/regex_lookup.hpp"
#include "functions/text_util.hpp"

namespace tavro {

namespace {

using regex::Regex;
using regex::Status;

// Counted in code points after conversion, so an emoji is one unit; a pattern of exactly 500 still
// compiles.
constexpr size_t kMaxPattern = 500;
// Bounds the match list and also the size of the occurrence argument of a replacement: 16384
// matches pass, one more gives "#NUM!".
constexpr long kMaxMatches = 16384;
// Matcher steps per call: a few tens of milliseconds in the slowest build.
constexpr long kStepBudget = 4'000'000;

Value valueError() { return makeError(ErrorCode::Value); }

// Goes through UTF-16 and joins surrogate pairs, so that the matcher sees one unit per code point
// and match offsets never split a character.
std::u32string toU32(std::string_view utf8) {
  std::u16string u = text::toU16(utf8);
  std::u32string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    // Only a high surrogate directly followed by a low one is joined; a lone half is kept as a
    // unit of its own. D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 in hex.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(u[i + 1]) - 0xDC00);
      ++i;
    }
    out += c;
  }
  return out;
}

// The inverse of toU32: code points from 0x10000 up are split again into a surrogate pair before
// the UTF-8 conversion. 1F600 less 10000 is F600, whose upper bits 3D and lower ten bits 200 give
// D83D DE00.
std::string toUtf8(std::u32string_view s) {
  std::u16string u;
  u.reserve(s.size());
  for (char32_t c : s) {
    if (c >= 0x10000) {
      u += char16_t(0xD800 + ((c - 0x10000) >> 10));
      u += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      u += char16_t(c);
    }
  }
  return text::fromU16(u);
}

// A parenthesised group without nested parentheses that holds a quantifier or "|" and is
// itself repeated: (a+)+, (a|aa)*, (x{2})+ and the like.
bool riskyPattern(std::u32string_view p) {
  for (size_t open = 0; open < p.size(); ++open) {
    // An escaped character is skipped with its backslash, so "\(" opens no group; the inner scan
    // does the same for "\)".
    if (p[open] == '\\') {
      ++open;
      continue;
    }
    if (p[open] != '(') continue;
    bool inner = false, nested = false;
    size_t close = open + 1;
    for (; close < p.size(); ++close) {
      char32_t c = p[close];
      if (c == '\\') {
        ++close;
        continue;
      }
      // An outer group is given up here, but the scan goes on one character later and so still
      // judges the inner group: in "((a+)+)b" the group at index 1 is the one refused.
      if (c == '(') {
        nested = true;
        break;
      }
      if (c == ')') break;
      if (c == '+' || c == '*' || c == '}' || c == '|') inner = true;
    }
    if (nested || close >= p.size() || !inner || close - open - 1 > 301) continue;
    // Only a repeat right behind the group counts: "(a+)+" is refused, while "(a+)?", "(ab)+" and
    // "(a+)b" pass.
    if (close + 1 < p.size()) {
      char32_t q = p[close + 1];
      if (q == '+' || q == '*' || q == '{') return true;
    }
  }
  return false;
}

// What the three functions share. Folding replaces code points one for one, so offsets found in
// `subject` are valid in `original`, from which results are cut with their case intact. Check
// `error` before using `re`, which is empty after an early failure.
struct Prepared {
  std::u32string original;  // the text as given
  std::u32string subject;   // the text the matcher reads (folded when ignoring case)
  std::optional<Regex> re;
  std::optional<Value> error;
};

// Reads text, pattern and the case flag (argument index caseArg) and compiles the pattern.
Prepared prepare(CallContext& call, size_t caseArg) {
  Prepared out;
  Value t = call.scalar(0);
  if (isError(t)) {
    out.error = t;
    return out;
  }
  Value p = call.scalar(1);
  if (isError(p)) {
    out.error = p;
    return out;
  }
  bool ignoreCase = false;
  // Without the flag matching is case-sensitive; a given flag must be exactly 0 or 1 once
  // converted to a number.
  if (call.present(caseArg)) {
    Value cs = call.scalar(caseArg);
    if (isError(cs)) {
      out.error = cs;
      return out;
    }
    NumberOrError n = toNumberOrError(cs);
    if (!n.ok()) {
      out.error = *n.error;
      return out;
    }
    if (n.number != 0 && n.number != 1) {
      out.error = valueError();
      return out;
    }
    ignoreCase = n.number == 1;
  }
  std::string textUtf8 = toText(t), patternUtf8 = toText(p);
  if (!text::fitsCap(textUtf8)) {
    out.error = valueError();
    return out;
  }
  std::u32string pattern = toU32(patternUtf8);
  // Checked before compiling, so a refused pattern never reaches the matcher.
  if (pattern.size() > kMaxPattern || riskyPattern(pattern)) {
    out.error = valueError();
    return out;
  }
  out.original = toU32(textUtf8);
  out.subject = out.original;
  if (ignoreCase)
    for (char32_t& c : out.subject) c = regex::foldCase(c);
  // The pattern is told of the flag too, since only the subject has been folded here.
  out.re.emplace(pattern, ignoreCase);
  if (!out.re->ok()) out.error = valueError();
  return out;
}

// Every match from the start; false with `error` set when the budget or the count runs out.
bool allMatches(const Prepared& pr, std::vector<regex::Match>& out, long& steps, Value& error) {
  size_t from = 0;
  // `<=` lets an empty subject be searched once and lets a pattern that can match nothing do so at
  // the very end.
  while (from <= pr.subject.size()) {
    regex::Match m;
    // The same `steps` goes into each search, so the budget covers the whole call and not each
    // match.
    Status s = pr.re->search(pr.subject, from, m, steps);
    if (s == Status::Budget) {
      error = valueError();
      return false;
    }
    if (s == Status::NoMatch) break;
    out.push_back(m);
    if (long(out.size()) > kMaxMatches) {
      error = makeError(ErrorCode::Num);
      return false;
    }
    // After an empty match the start moves one further, or the same empty match would be found
    // forever.
    from = m.end > m.start ? m.end : m.end + 1;
  }
  return true;
}

std::string slice(const Prepared& pr, size_t start, size_t end) {
  return toUtf8(std::u32string_view(pr.original).substr(start, end - start));
}

Value regextestFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 3) return valueError();
  Prepared pr = prepare(call, 2);
  if (pr.error) return *pr.error;
  long steps = kStepBudget;
  regex::Match m;
  Status s = pr.re->search(pr.subject, 0, m, steps);
  if (s == Status::Budget) return valueError();
  return s == Status::Match;
}

Value regexextractFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 4) return valueError();
  // Read before the text and pattern, so an error value given as mode wins over theirs; whether
  // the mode is 0, 1 or 2 is checked only after they are prepared.
  Value modeV = call.present(2) ? call.scalar(2) : Value(0.0);
  if (isError(modeV)) return modeV;
  Prepared pr = prepare(call, 3);
  if (pr.error) return *pr.error;
  NumberOrError mode = toNumberOrError(modeV);
  if (!mode.ok()) return *mode.error;
  if (mode.number != 0 && mode.number != 1 && mode.number != 2) return valueError();
  long steps = kStepBudget;
  if (mode.number == 1) {
    std::vector<regex::Match> matches;
    Value error;
    if (!allMatches(pr, matches, steps, error)) return error;
    if (matches.empty()) return makeError(ErrorCode::NA);
    std::vector<Value> out;
    for (const auto& m : matches) out.push_back(slice(pr, m.start, m.end));
    // Taken before the call, because `out` is moved from there and argument evaluation order is
    // unspecified.
    int32_t count = int32_t(out.size());
    return makeArray(1, count, std::move(out));
  }
  regex::Match m;
  Status s = pr.re->search(pr.subject, 0, m, steps);
  if (s == Status::Budget) return valueError();
  if (s == Status::NoMatch) return makeError(ErrorCode::NA);
  if (mode.number == 0) return slice(pr, m.start, m.end);
  // Mode 2 gives the capture groups of the first match, and "#N/A" when the pattern has none.
  size_t groups = pr.re->groupCount();
  if (groups == 0) return makeError(ErrorCode::NA);
  std::vector<Value> out;
  for (size_t g = 0; g < groups; ++g) {
    // Start and end of group g + 1 lie side by side; a negative offset marks a group that took no
    // part, which gives an empty text and keeps the later groups in their places.
    long a = m.groups[2 * g], b = m.groups[2 * g + 1];
    out.push_back(a < 0 || b < 0 ? std::string() : slice(pr, size_t(a), size_t(b)));
  }
  int32_t count = int32_t(out.size());
  return makeArray(1, count, std::move(out));
}

// The replacement text for one match: $$, $&, $n, $nn and $<name>.
std::u32string expand(const Prepared& pr, const regex::Match& m, std::u32string_view repl, bool single) {
  std::u32string out;
  size_t groups = pr.re->groupCount();
  auto group = [&](size_t g) -> std::u32string {
    long a = m.groups[2 * (g - 1)], b = m.groups[2 * (g - 1) + 1];
    if (a < 0 || b < 0) return {};
    return std::u32string(std::u32string_view(pr.original).substr(size_t(a), size_t(b - a)));
  };
  for (size_t i = 0; i < repl.size(); ++i) {
    char32_t c = repl[i];
    // A "$" at the very end has nothing to refer to and is copied.
    if (c != '$' || i + 1 >= repl.size()) {
      out += c;
      continue;
    }
    char32_t d = repl[i + 1];
    if (d == '$') {
      out += '$';
      ++i;
    } else if (d == '&') {
      out += std::u32string_view(pr.original).substr(m.start, m.end - m.start);
      ++i;
    } else if (d >= '0' && d <= '9') {
      size_t one = size_t(d - '0');
      bool hasTwo = i + 2 < repl.size() && repl[i + 2] >= '0' && repl[i + 2] <= '9';
      size_t two = hasTwo ? one * 10 + size_t(repl[i + 2] - '0') : 0;
      // Two digits are preferred when such a group exists. With three groups "$12" is group 1
      // followed by a literal "2"; with twelve it is group 12.
      if (hasTwo && two >= 1 && two <= groups) {
        out += group(two);
        i += 2;
      } else if (one >= 1 && one <= groups) {
        out += group(one);
        i += 1;
      } else if (single) {
        out += c;  // stays as written
      } else {
        // When all matches are replaced, an unknown reference vanishes with its digits: with three
        // groups "$45" adds nothing.
        i += hasTwo ? 2 : 1;
      }
    } else if (d == '<') {
      size_t close = repl.find('>', i + 2);
      if (close == std::u32string_view::npos) {
        out += c;
        continue;
      }
      long g = pr.re->groupNumber(repl.substr(i + 2, close - i - 2));
      // An unknown name adds nothing, in either mode.
      if (g > 0) out += group(size_t(g));
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

Value regexreplaceFn(CallContext& call) {
  if (call.count() < 3 || call.count() > 5) return valueError();
  Value replV = call.scalar(2);
  if (isError(replV)) return replV;
  Value occV = call.present(3) ? call.scalar(3) : Value(0.0);
  if (isError(occV)) return occV;
  Prepared pr = prepare(call, 4);
  if (pr.error) return *pr.error;
  NumberOrError occ = toNumberOrError(occV);
  if (!occ.ok()) return *occ.error;
  // The bound also keeps the conversion to long below exact.
  if (occ.number != std::trunc(occ.number) || std::fabs(occ.number) > double(kMaxMatches)) return valueError();
  long steps = kStepBudget;
  std::vector<regex::Match> matches;
  Value error;
  if (!allMatches(pr, matches, steps, error)) return error;
  std::u32string repl = toU32(toText(replV));
  long k = long(occ.number);
  long n = long(matches.size());
  // Turns the occurrence into an index: with three matches, 2 gives 1, -1 gives 2 and -4 gives -1,
  // which is out of range and returns the text unchanged. 0 means all matches.
  long only = k > 0 ? k - 1 : k < 0 ? n + k : -1;
  if (k != 0 && (only < 0 || only >= n)) return toUtf8(pr.original);
  std::u32string out;
  size_t last = 0;
  for (long i = 0; i < n; ++i) {
    if (k != 0 && i != only) continue;
    const regex::Match& m = matches[size_t(i)];
    // Copies the stretch between the previous replaced match and this one; skipped occurrences
    // leave `last` alone, so their text is kept.
    out += std::u32string_view(pr.original).substr(last, m.start - last);
    out += expand(pr, m, repl, k != 0);
    last = m.end;
    // Stops growth inside the loop, as a long replacement times many matches could fill memory
    // before the final cap is applied.
    if (out.size() > 2 * text::kMaxLength) return valueError();
  }
  out += std::u32string_view(pr.original).substr(last);
  return text::capped(toUtf8(out));
}

}  // namespace

// The step counter lives beside the compiled pattern, so all lookups made with one LookupPattern
// draw on a single budget.
struct LookupPattern::State {
  std::optional<Regex> re;
  long steps = kStepBudget;
};

// A pattern that is too long, risky or does not compile leaves `re` empty, which ok() reports.
// Matching is case-sensitive.
LookupPattern::LookupPattern(std::string_view pattern) : state_(std::make_unique<State>()) {
  std::u32string p = toU32(pattern);
  if (p.size() > kMaxPattern || riskyPattern(p)) return;
  state_->re.emplace(p, false);
  if (!state_->re->ok()) state_->re.reset();
}
// Defined here because deleting the state needs the complete State type.
LookupPattern::~LookupPattern() = default;

bool LookupPattern::ok() const { return state_->re.has_value(); }

// Nothing means undecided (no usable pattern, text over the cap, or budget spent), which callers
// must keep apart from false, a completed search without a match.
std::optional<bool> LookupPattern::foundIn(std::string_view text) {
  if (!state_->re || !text::fitsCap(text)) return std::nullopt;
  regex::Match m;
  const Status s = state_->re->search(toU32(text), 0, m, state_->steps);
  if (s == Status::Budget) return std::nullopt;
  return s == Status::Match;
}

void registerRegexFunctions(FunctionRegistry& r) {
  r.add("REGEXTEST", regextestFn);
  r.add("REGEXEXTRACT", regexextractFn);
  r.add("REGEXREPLACE", regexreplaceFn);
}

}  // namespace tavro
