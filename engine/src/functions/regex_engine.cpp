/*
 * Turns a pattern into a small instruction program and runs it over code points by backtracking.
 * The Regex constructor has Parser build a Node tree while it records classes, groups and names in
 * a Program; Compiler then appends instructions to that Program. Parsing must finish first,
 * because back-references are resolved against the final group count and names. Regex::search runs
 * a Machine from instruction 0 at successive start positions, all drawing on one step budget. With
 * ignoreCase the pattern is folded here but the text is not, so callers must pass text that is
 * already folded.
 */
#include "functions/regex_engine.hpp"

#include <algorithm>
#include <utility>

#include "tavro/text_case.hpp"

namespace tavro::regex {

namespace {

// Counted repeats are compiled by copying their body, so a{1000}{1000} would need a million
// instructions. emit stops at this limit and the pattern is rejected.
constexpr size_t kMaxInstructions = 20000;
// Bounds the parser's recursion through nested groups and, separately, the matcher's recursion
// through nested lookarounds.
constexpr int kMaxNesting = 100;

enum class Op : uint8_t { Char, Any, Class, Split, Jmp, Save, Assert, Look, Backref, Mark, Progress, Match };
enum class AssertKind : uint8_t { Begin, End, EndOrNewline, WordBoundary, NotWordBoundary };

struct Inst {
  Op op;
  char32_t c = 0;
  int x = 0, y = 0;  // Split: first and second choice; Jmp: x; Save/Mark/Progress: slot; Class: index
  // Look: x start of the sub-program, y its end; flags below
  bool behind = false, negate = false;
  AssertKind assert = AssertKind::Begin;
};

struct CharClass {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool negated = false;
  bool contains(char32_t ch) const {
    bool in = false;
    for (auto [lo, hi] : ranges)
      if (ch >= lo && ch <= hi) {
        in = true;
        break;
      }
    // A negated class inverts the hit: for [^a-c], b is found in the range and gives false, while
    // z is not found and gives true.
    return in != negated;
  }
};

// ASCII only. \b and \B use this test while \w takes its ranges from addWord, so the two sets have
// to stay equal.
bool isWordChar(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void addDigit(CharClass& k) { k.ranges.push_back({'0', '9'}); }
void addWord(CharClass& k) {
  k.ranges.push_back({'a', 'z'});
  k.ranges.push_back({'A', 'Z'});
  k.ranges.push_back({'0', '9'});
  k.ranges.push_back({'_', '_'});
}
void addSpace(CharClass& k) {
  for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\f', U'\v', U'\u00A0', U'\u2028', U'\u2029', U'\u3000', U'\uFEFF'})
    k.ranges.push_back({c, c});
  k.ranges.push_back({0x2000, 0x200A});
}
// Sorts the ranges and collects the gaps between them: 0-9 gives U+0000 to U+002F and U+003A to
// U+10FFFF. next is the first code point not yet covered and never moves back, so overlapping
// ranges do no harm.
CharClass complement(const CharClass& k) {
  CharClass out;
  char32_t next = 0;
  std::vector<std::pair<char32_t, char32_t>> sorted = k.ranges;
  std::sort(sorted.begin(), sorted.end());
  for (auto [lo, hi] : sorted) {
    if (lo > next) out.ranges.push_back({next, lo - 1});
    if (hi + 1 > next) next = hi + 1;
  }
  if (next <= 0x10FFFF) out.ranges.push_back({next, 0x10FFFF});
  return out;
}

// ---- Syntax tree ----

struct Node {
  enum Kind { Empty, Char, Any, Class, Concat, Alt, Group, Repeat, Assert, Look, Backref } kind = Empty;
  char32_t c = 0;
  int index = -1;            // Class: class index; Group: capture number (-1 plain); Backref: group
  // A max of -1 means no upper limit: + is stored as 1 and -1, ? as 0 and 1.
  int min = 0, max = -1;     // Repeat
  bool greedy = true;
  bool behind = false, negate = false;
  AssertKind assert = AssertKind::Begin;
  std::u32string name;       // named back-reference
  std::vector<Node> kids;
};

}  // namespace

struct Program {
  std::vector<Inst> code;
  std::vector<CharClass> classes;
  size_t groups = 0;              // capture groups, not counting the whole match
  // Each unbounded repeat takes one when it is compiled. Their slots follow the capture slots in
  // the matcher's array.
  size_t registers = 0;           // loop progress marks
  std::vector<std::pair<std::u32string, int>> names;
};

namespace {

class Parser {
 public:
  Parser(std::u32string_view p, bool fold, Program& prog) : p_(p), fold_(fold), prog_(prog) {}

  bool parse(Node& out) {
    if (!alternation(out, 0)) return false;
    // alternation stops at a ")" that no group opened, so "a)" leaves input unread and is rejected
    // here.
    return i_ == p_.size();
  }

 private:
  std::u32string_view p_;
  size_t i_ = 0;
  bool fold_;
  Program& prog_;

  bool more() const { return i_ < p_.size(); }
  char32_t peek() const { return p_[i_]; }
  // Literals are folded while parsing so that the matcher can compare code points directly.
  char32_t lit(char32_t c) const { return fold_ ? foldCase(c) : c; }

  // Parses branches up to a ")" or the end of the pattern. An empty branch stays as a Concat
  // without children, so a| matches either a or the empty text.
  bool alternation(Node& out, int depth) {
    if (depth > kMaxNesting) return false;
    Node alt;
    alt.kind = Node::Alt;
    while (true) {
      Node seq;
      seq.kind = Node::Concat;
      if (!sequence(seq, depth)) return false;
      alt.kids.push_back(std::move(seq));
      if (more() && peek() == '|') {
        ++i_;
        continue;
      }
      break;
    }
    out = alt.kids.size() == 1 ? std::move(alt.kids[0]) : std::move(alt);
    return true;
  }

  bool sequence(Node& seq, int depth) {
    while (more() && peek() != '|' && peek() != ')') {
      Node atom;
      if (!this->atom(atom, depth)) return false;
      if (!quantifier(atom)) return false;
      seq.kids.push_back(std::move(atom));
    }
    return true;
  }

  // Fails without digits or above 100000, a cap that also keeps n from overflowing. i_ may have
  // moved on failure, so the caller has to deal with that.
  bool readInt(long& n) {
    size_t start = i_;
    n = 0;
    while (more() && peek() >= '0' && peek() <= '9') {
      n = n * 10 + long(peek() - '0');
      if (n > 100000) return false;
      ++i_;
    }
    return i_ > start;
  }

  // Wraps the atom just parsed in a Repeat node if a quantifier follows. For a brace that is no
  // valid count, i_ goes back to the brace and the result is true, so sequence reads it as the
  // next atom.
  bool quantifier(Node& atom) {
    if (!more()) return true;
    long lo, hi;
    char32_t q = peek();
    if (q == '*') lo = 0, hi = -1;
    else if (q == '+') lo = 1, hi = -1;
    else if (q == '?') lo = 0, hi = 1;
    else if (q == '{') {
      size_t save = i_;
      ++i_;
      if (!readInt(lo)) {
        i_ = save;  // a brace that opens no count is a literal
        return true;
      }
      hi = lo;
      if (more() && peek() == ',') {
        ++i_;
        // No digits after the comma means no upper limit, as in {2,}. A number above the cap lands
        // here too, but its unread digit then fails the test for the closing brace.
        if (!readInt(hi)) hi = -1;
      }
      if (!more() || peek() != '}' || (hi >= 0 && hi < lo)) {
        i_ = save;
        return true;
      }
    } else {
      return true;
    }
    ++i_;
    if (atom.kind == Node::Assert || atom.kind == Node::Look) return false;
    Node rep;
    rep.kind = Node::Repeat;
    rep.min = int(lo);
    rep.max = int(hi);
    if (more() && peek() == '?') {
      rep.greedy = false;
      ++i_;
    } else if (more() && peek() == '+') {
      ++i_;  // possessive marks are read as greedy
    }
    rep.kids.push_back(std::move(atom));
    atom = std::move(rep);
    // a{2}{3} is accepted and puts one Repeat inside another, which gives six copies of a, while
    // a** makes the whole pattern invalid.
    if (more() && (peek() == '*' || peek() == '+' || peek() == '?' || peek() == '{')) {
      if (peek() == '{') return quantifier(atom);
      return false;  // a quantifier of a quantifier
    }
    return true;
  }

  bool hex(int digits, char32_t& out) {
    out = 0;
    for (int k = 0; k < digits; ++k) {
      if (!more()) return false;
      char32_t c = peek();
      int v = (c >= '0' && c <= '9') ? int(c - '0') : (c >= 'a' && c <= 'f') ? int(c - 'a' + 10)
              : (c >= 'A' && c <= 'F') ? int(c - 'A' + 10) : -1;
      if (v < 0) return false;
      out = out * 16 + char32_t(v);
      ++i_;
    }
    return true;
  }

  // An escape after "\" that stands for one character; false if it is not one.
  bool charEscape(char32_t e, char32_t& out) {
    switch (e) {
      case 'n': out = '\n'; return true;
      case 'r': out = '\r'; return true;
      case 't': out = '\t'; return true;
      case 'f': out = '\f'; return true;
      case 'v': out = '\v'; return true;
      case '0': out = 0; return true;
      case 'x':
        if (more() && peek() == '{') {
          ++i_;
          out = 0;
          size_t start = i_;
          while (more() && peek() != '}') {
            char32_t d;
            if (!hex(1, d)) return false;
            out = out * 16 + d;
            // Tested after each digit, so a long run of digits cannot overflow out.
            if (out > 0x10FFFF) return false;
          }
          if (!more() || i_ == start) return false;
          ++i_;
          return true;
        }
        return hex(2, out);
      case 'u': return hex(4, out);
      default:
        // ASCII letters and digits without a meaning here are refused instead of being taken
        // literally: \q is invalid, while \. stands for the dot.
        if ((e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z') || (e >= '0' && e <= '9')) return false;
        out = e;
        return true;
    }
  }

  // \d \w \s and their complements.
  bool classEscape(char32_t e, CharClass& k) {
    CharClass base;
    switch (e) {
      case 'd': case 'D': addDigit(base); break;
      case 'w': case 'W': addWord(base); break;
      case 's': case 'S': addSpace(base); break;
      default: return false;
    }
    // The complement is spelled out as ranges because the negated flag covers a whole class, and a
    // bracket such as [\Dx] needs both members in one list.
    if (e == 'D' || e == 'W' || e == 'S') base = complement(base);
    k.ranges.insert(k.ranges.end(), base.ranges.begin(), base.ranges.end());
    return true;
  }

  int addClass(CharClass k) {
    prog_.classes.push_back(std::move(k));
    return int(prog_.classes.size()) - 1;
  }

  bool bracket(Node& out) {
    CharClass k;
    if (more() && peek() == '^') {
      k.negated = true;
      ++i_;
    }
    bool first = true;
    // A ] directly after [ or [^ is a member, so []a] holds ] and a.
    while (more() && (peek() != ']' || first)) {
      first = false;
      char32_t lo;
      char32_t c = p_[i_++];
      if (c == '\\') {
        if (!more()) return false;
        char32_t e = p_[i_++];
        // A class escape cannot start a range: in [\d-z] the hyphen is read on the next turn as a
        // literal.
        if (classEscape(e, k)) continue;
        // Inside brackets \b is the backspace character, not a word boundary.
        if (e == 'b') lo = 8;
        else if (!charEscape(e, lo)) return false;
      } else {
        lo = c;
      }
      char32_t hi = lo;
      // A hyphen right before the closing ] is a literal, so [a-] holds a and the hyphen.
      if (i_ + 1 < p_.size() && peek() == '-' && p_[i_ + 1] != ']') {
        ++i_;
        char32_t d = p_[i_++];
        if (d == '\\') {
          if (!more()) return false;
          char32_t e = p_[i_++];
          if (!charEscape(e, hi)) return false;
        } else {
          hi = d;
        }
        if (hi < lo) return false;
      }
      if (fold_) {
        // Both cases of a range: the folded text only holds lower-case letters.
        k.ranges.push_back({lo, hi});
        // [A-C] gains the single characters a, b and c this way. Ranges spanning more than 2000
        // code points are stored as written, which bounds the loop.
        if (hi - lo < 2000)
          for (char32_t ch = lo; ch <= hi; ++ch) {
            char32_t f = foldCase(ch);
            if (f != ch) k.ranges.push_back({f, f});
          }
      } else {
        k.ranges.push_back({lo, hi});
      }
    }
    if (!more()) return false;
    ++i_;  // ]
    out.kind = Node::Class;
    out.index = addClass(std::move(k));
    return true;
  }

  bool groupName(std::u32string& name, char32_t close) {
    while (more() && peek() != close) {
      char32_t c = p_[i_++];
      if (!isWordChar(c)) return false;
      name += c;
    }
    if (!more() || name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    ++i_;
    return true;
  }

  // sequence calls this only while a character is left, so the first read needs no check. A
  // quantifier here has nothing to repeat and is an error, but { falls through to the default and
  // becomes a literal.
  bool atom(Node& out, int depth) {
    char32_t c = p_[i_++];
    switch (c) {
      case '.': out.kind = Node::Any; return true;
      case '^': out.kind = Node::Assert; out.assert = AssertKind::Begin; return true;
      case '$': out.kind = Node::Assert; out.assert = AssertKind::EndOrNewline; return true;
      case '[': return bracket(out);
      case '*': case '+': case '?': return false;
      case ')': return false;
      case '(': return group(out, depth);
      case '\\': return escape(out);
      default:
        out.kind = Node::Char;
        out.c = lit(c);
        return true;
    }
  }

  bool escape(Node& out) {
    if (!more()) return false;
    char32_t e = p_[i_++];
    CharClass k;
    if (classEscape(e, k)) {
      out.kind = Node::Class;
      out.index = addClass(std::move(k));
      return true;
    }
    switch (e) {
      case 'b': out.kind = Node::Assert; out.assert = AssertKind::WordBoundary; return true;
      case 'B': out.kind = Node::Assert; out.assert = AssertKind::NotWordBoundary; return true;
      case 'A': out.kind = Node::Assert; out.assert = AssertKind::Begin; return true;
      case 'z': out.kind = Node::Assert; out.assert = AssertKind::End; return true;
      case 'Z': out.kind = Node::Assert; out.assert = AssertKind::EndOrNewline; return true;
      case 'k': {
        if (!more() || peek() != '<') return false;
        ++i_;
        if (!groupName(out.name, '>')) return false;
        out.kind = Node::Backref;
        return true;  // the number is found once all names are known
      }
      default: break;
    }
    // Further digits are taken while n is below 100, so \12 means group 12. Whether the group
    // exists is left to Compiler, as it may open later in the pattern.
    if (e >= '1' && e <= '9') {
      long n = long(e - '0');
      while (more() && peek() >= '0' && peek() <= '9' && n < 100) n = n * 10 + long(p_[i_++] - '0');
      out.kind = Node::Backref;
      out.index = int(n);
      return true;
    }
    char32_t ch;
    if (!charEscape(e, ch)) return false;
    out.kind = Node::Char;
    out.c = lit(ch);
    return true;
  }

  // Entered just after the "(". A capture number is taken before the inner pattern is parsed, so
  // in (a(b)) the outer group is 1 and the inner one 2. Named groups share this numbering.
  bool group(Node& out, int depth) {
    out.kind = Node::Group;
    if (more() && peek() == '?') {
      ++i_;
      if (!more()) return false;
      char32_t k = p_[i_++];
      if (k == ':') {
        out.index = -1;
      } else if (k == '=' || k == '!') {
        out.kind = Node::Look;
        out.negate = k == '!';
      } else if (k == '<' && more() && (peek() == '=' || peek() == '!')) {
        out.kind = Node::Look;
        out.behind = true;
        out.negate = p_[i_++] == '!';
      } else if (k == '<' || (k == 'P' && more() && peek() == '<')) {
        if (k == 'P') ++i_;
        std::u32string name;
        if (!groupName(name, '>')) return false;
        // Names must be unique because a name is later mapped to a single group number.
        for (auto& [nm, g] : prog_.names)
          if (nm == name) return false;
        out.index = int(++prog_.groups);
        prog_.names.push_back({name, out.index});
      } else {
        return false;
      }
    } else {
      out.index = int(++prog_.groups);
    }
    Node inner;
    if (!alternation(inner, depth + 1)) return false;
    if (!more() || peek() != ')') return false;
    ++i_;
    out.kids.push_back(std::move(inner));
    return true;
  }
};

// ---- Compiler ----

class Compiler {
 public:
  explicit Compiler(Program& p) : p_(p) {}
  bool ok = true;

  // Returns the new instruction's index so that callers can patch its targets later. When the
  // program is full it returns 0, which is a valid index by then, so patching stays in bounds
  // until the caller notices ok.
  int emit(Inst in) {
    if (p_.code.size() >= kMaxInstructions) {
      ok = false;
      return 0;
    }
    p_.code.push_back(in);
    return int(p_.code.size()) - 1;
  }
  int here() const { return int(p_.code.size()); }

  void compile(const Node& n) {
    if (!ok) return;
    switch (n.kind) {
      case Node::Empty: break;
      case Node::Char: emit({Op::Char, n.c}); break;
      case Node::Any: emit({Op::Any}); break;
      case Node::Class: {
        Inst in{Op::Class};
        in.x = n.index;
        emit(in);
        break;
      }
      case Node::Concat:
        for (const Node& k : n.kids) compile(k);
        break;
      // a|b becomes Split, Char a, Jmp, Char b. The Split tries a first and falls back to b; the
      // Jmp skips the other branches, and its target is known only after the last one, hence the
      // jumps list.
      case Node::Alt: {
        std::vector<int> jumps;
        for (size_t i = 0; i < n.kids.size(); ++i) {
          if (i + 1 < n.kids.size()) {
            int split = emit({Op::Split});
            p_.code[size_t(split)].x = here();
            compile(n.kids[i]);
            jumps.push_back(emit({Op::Jmp}));
            p_.code[size_t(split)].y = here();
          } else {
            compile(n.kids[i]);
          }
        }
        for (int j : jumps) p_.code[size_t(j)].x = here();
        break;
      }
      // Group 1 writes slots 2 and 3; slots 0 and 1 belong to the whole match. Copies of a group
      // made by a repeat write the same slots, so the last iteration's capture is the one kept.
      case Node::Group: {
        if (n.index >= 0) {
          Inst s{Op::Save};
          s.x = 2 * n.index;
          emit(s);
          compile(n.kids[0]);
          s.x = 2 * n.index + 1;
          emit(s);
        } else {
          compile(n.kids[0]);
        }
        break;
      }
      case Node::Assert: {
        Inst in{Op::Assert};
        in.assert = n.assert;
        emit(in);
        break;
      }
      case Node::Backref: {
        Inst in{Op::Backref};
        in.x = n.index;
        // An unknown name leaves in.x at -1, which the range check below turns into a compile
        // failure.
        for (auto& [nm, g] : p_.names)
          if (!n.name.empty() && nm == n.name) in.x = g;
        if (in.x < 1 || size_t(in.x) > p_.groups) {
          ok = false;
          return;
        }
        emit(in);
        break;
      }
      // The sub-program ends in its own Match so that the nested run returns there; y is where the
      // main program resumes.
      case Node::Look: {
        Inst in{Op::Look};
        in.behind = n.behind;
        in.negate = n.negate;
        int look = emit(in);
        int jump = emit({Op::Jmp});
        p_.code[size_t(look)].x = here();
        compile(n.kids[0]);
        emit({Op::Match});
        p_.code[size_t(look)].y = here();
        p_.code[size_t(jump)].x = here();
        break;
      }
      case Node::Repeat: repeat(n); break;
    }
  }

 private:
  Program& p_;

  // Emits the required copies first, then a loop or a row of optional copies. a+ becomes Char a,
  // then Split, Mark, Char a, Progress and a Jmp back to the Split.
  void repeat(const Node& n) {
    const Node& body = n.kids[0];
    for (int k = 0; k < n.min && ok; ++k) compile(body);
    if (n.max < 0) {
      // Each copy of a loop gets its own register, so nested loops do not overwrite each other's
      // marks.
      int reg = int(p_.registers++);
      int split = emit({Op::Split});
      int bodyStart = here();
      Inst mark{Op::Mark};
      mark.x = reg;
      emit(mark);
      compile(body);
      Inst prog{Op::Progress};
      prog.x = reg;
      emit(prog);
      Inst back{Op::Jmp};
      back.x = split;
      emit(back);
      if (!ok) return;
      // Split tries x first, so greedy and lazy loops differ only in which target is placed there.
      p_.code[size_t(split)].x = n.greedy ? bodyStart : here();
      p_.code[size_t(split)].y = n.greedy ? here() : bodyStart;
      return;
    }
    std::vector<int> splits;
    for (int k = n.min; k < n.max && ok; ++k) {
      int split = emit({Op::Split});
      splits.push_back(split);
      p_.code[size_t(split)].x = here();
      compile(body);
    }
    if (!ok) return;
    // a{1,3} is one a followed by two pairs of Split and a. Both Splits leave to the point after
    // the last copy, so declining one copy also skips those after it.
    for (int s : splits) {
      int bodyStart = p_.code[size_t(s)].x;
      p_.code[size_t(s)].x = n.greedy ? bodyStart : here();
      p_.code[size_t(s)].y = n.greedy ? here() : bodyStart;
    }
  }
};

// ---- Matcher ----

struct Frame {
  int pc;      // >= 0: resume here at pos; -1: restore slot `slot` to `pos`
  long pos;
  int slot;
};

class Machine {
 public:
  Machine(const Program& p, std::u32string_view text, long& steps) : p_(p), t_(text), steps_(steps) {}
  bool budgetOut = false;

  // Runs from pc at pos; on success slots hold the captures and endPos the end. With
  // requiredEnd >= 0 only a match ending there counts.
  bool run(int pc, long pos, std::vector<long>& slots, long& endPos, long requiredEnd, int depth) {
    std::vector<Frame> stack;
    // Returns true once pc and pos are set to the most recent untried choice, and false when none
    // is left, which means this run has failed.
    auto fail = [&]() -> bool {
      while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        if (f.pc < 0) {
          slots[size_t(f.slot)] = f.pos;
        } else {
          pc = f.pc;
          pos = f.pos;
          return true;
        }
      }
      return false;
    };
    long n = long(t_.size());
    while (true) {
      // Each instruction costs one step. steps_ refers to the caller's counter, so nested
      // lookaround runs are charged to the same budget.
      if (--steps_ < 0) {
        budgetOut = true;
        return false;
      }
      const Inst& in = p_.code[size_t(pc)];
      bool okStep = true;
      switch (in.op) {
        case Op::Char:
          if (pos < n && t_[size_t(pos)] == in.c) ++pos, ++pc;
          else okStep = false;
          break;
        case Op::Any:
          if (pos < n && t_[size_t(pos)] != '\n') ++pos, ++pc;
          else okStep = false;
          break;
        case Op::Class:
          if (pos < n && p_.classes[size_t(in.x)].contains(t_[size_t(pos)])) ++pos, ++pc;
          else okStep = false;
          break;
        case Op::Split:
          // The second choice is saved with the current position, to be resumed only if the first
          // one fails.
          stack.push_back({in.y, pos, 0});
          pc = in.x;
          break;
        case Op::Jmp: pc = in.x; break;
        case Op::Save:
        case Op::Mark:
          // The old value is stacked before it is overwritten, so that an abandoned path can be
          // undone by fail.
          stack.push_back({-1, slots[size_t(slotOf(in))], slotOf(in)});
          slots[size_t(slotOf(in))] = pos;
          ++pc;
          break;
        case Op::Progress:
          // An iteration that consumed nothing fails, or the loop would repeat forever. With
          // (?:a*)* on "b", the body ends at 0 where its mark was set, so the matcher backtracks
          // to the outer Split and leaves the loop with an empty match.
          if (slots[size_t(slotOf(in))] == pos) okStep = false;
          else ++pc;
          break;
        case Op::Assert: okStep = assertion(in.assert, pos); if (okStep) ++pc; break;
        case Op::Backref: {
          long s = slots[size_t(2 * in.x)], e = slots[size_t(2 * in.x + 1)];
          if (s < 0 || e < 0) {
            ++pc;  // an unmatched group matches the empty text
            break;
          }
          long len = e - s;
          if (pos + len <= n && t_.substr(size_t(pos), size_t(len)) == t_.substr(size_t(s), size_t(len))) {
            pos += len;
            ++pc;
          } else {
            okStep = false;
          }
          break;
        }
        case Op::Look: {
          if (depth > kMaxNesting) {
            budgetOut = true;
            return false;
          }
          std::vector<long> inner = slots;
          long end = 0;
          bool found = false;
          if (!in.behind) {
            found = run(in.x, pos, inner, end, -1, depth + 1);
          } else {
            // Lookbehind tries starts from pos down to 0 and accepts only a match ending exactly
            // at pos. For (?<=ab) at position 2 of "ab", starts 2 and 1 fail and start 0 succeeds.
            for (long start = pos; start >= 0 && !found && !budgetOut; --start)
              found = run(in.x, start, inner, end, pos, depth + 1);
          }
          if (budgetOut) return false;
          if (found != in.negate) {
            if (found) slots = inner;  // captures made inside a positive lookaround stay
            pc = in.y;
          } else {
            okStep = false;
          }
          break;
        }
        case Op::Match:
          // A match with the wrong end counts as a failed step, so the remaining choices are still
          // tried.
          if (requiredEnd >= 0 && pos != requiredEnd) {
            okStep = false;
            break;
          }
          endPos = pos;
          return true;
      }
      if (!okStep && !fail()) return false;
    }
  }

 private:
  const Program& p_;
  std::u32string_view t_;
  long& steps_;

  // Loop registers lie behind all capture slots: with two groups, slots 0 to 5 hold captures and
  // register 0 is slot 6.
  int slotOf(const Inst& in) const {
    return in.op == Op::Mark || in.op == Op::Progress ? int(2 * (p_.groups + 1)) + in.x : in.x;
  }

  bool assertion(AssertKind k, long pos) const {
    long n = long(t_.size());
    switch (k) {
      case AssertKind::Begin: return pos == 0;
      case AssertKind::End: return pos == n;
      // In "a\n" this holds both at 1, before the final newline, and at 2.
      case AssertKind::EndOrNewline: return pos == n || (pos == n - 1 && t_[size_t(pos)] == '\n');
      case AssertKind::WordBoundary:
      case AssertKind::NotWordBoundary: {
        // Positions outside the text count as non-word, so \b holds at both ends of "a" and
        // nowhere in an empty text.
        bool before = pos > 0 && isWordChar(t_[size_t(pos - 1)]);
        bool after = pos < n && isWordChar(t_[size_t(pos)]);
        return (before != after) == (k == AssertKind::WordBoundary);
      }
    }
    return false;
  }
};

}  // namespace

// Outside ASCII the code point is encoded as UTF-8, lowered by toLowerText and decoded again. If
// U+00C9 is lowered to the bytes C3 A9, the result is (3 << 6) | 0x29, which is U+00E9. Code
// points above U+FFFF come back unchanged.
char32_t foldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  std::string utf8;
  if (c < 0x800) {
    utf8 += char(0xC0 | (c >> 6));
    utf8 += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    utf8 += char(0xE0 | (c >> 12));
    utf8 += char(0x80 | ((c >> 6) & 0x3F));
    utf8 += char(0x80 | (c & 0x3F));
  } else {
    return c;
  }
  std::string low = toLowerText(utf8);
  if (low == utf8) return c;
  unsigned char b0 = static_cast<unsigned char>(low[0]);
  if (low.size() == 2) return char32_t(((b0 & 0x1F) << 6) | (static_cast<unsigned char>(low[1]) & 0x3F));
  if (low.size() == 3)
    return char32_t(((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(low[1]) & 0x3F) << 6) |
                    (static_cast<unsigned char>(low[2]) & 0x3F));
  return c;
}

// program_ is set only at the very end, so a parse or compile failure leaves it null and ok()
// false.
Regex::Regex(std::u32string_view pattern, bool ignoreCase) {
  auto prog = std::make_unique<Program>();
  Parser parser(pattern, ignoreCase, *prog);
  Node root;
  if (!parser.parse(root)) return;
  Compiler compiler(*prog);
  // The whole match is captured like a group, in slots 0 and 1. This Save has to be the first
  // instruction because search starts each run at 0.
  Inst save0{Op::Save};
  save0.x = 0;
  compiler.emit(save0);
  compiler.compile(root);
  Inst save1{Op::Save};
  save1.x = 1;
  compiler.emit(save1);
  compiler.emit({Op::Match});
  if (!compiler.ok) return;
  program_ = std::move(prog);
}

// Defined here because destroying the unique_ptr needs the complete Program type, which the header
// only declares.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;

size_t Regex::groupCount() const { return program_ ? program_->groups : 0; }

long Regex::groupNumber(std::u32string_view name) const {
  if (!program_) return -1;
  for (auto& [nm, g] : program_->names)
    if (nm == name) return g;
  return -1;
}

// An invalid pattern gives NoMatch, not an error, so callers should test ok() first. out is
// written only when a match is found.
Status Regex::search(std::u32string_view text, size_t from, Match& out, long& steps) const {
  if (!program_) return Status::NoMatch;
  Machine machine(*program_, text, steps);
  size_t slotCount = 2 * (program_->groups + 1) + program_->registers;
  // The end of the text is itself a start position, so that an empty match can be found there. A
  // from beyond the end gives NoMatch.
  for (size_t start = from; start <= text.size(); ++start) {
    std::vector<long> slots(slotCount, -1);
    long end = 0;
    if (machine.run(0, long(start), slots, end, -1, 0)) {
      out.start = size_t(slots[0]);
      out.end = size_t(slots[1]);
      // Drops the whole match and the loop registers, so group g has its start at index 2 * (g -
      // 1) and its end right after it.
      out.groups.assign(slots.begin() + 2, slots.begin() + long(2 * (program_->groups + 1)));
      return Status::Match;
    }
    if (machine.budgetOut) return Status::Budget;
  }
  return Status::NoMatch;
}

}  // namespace tavro::regex
