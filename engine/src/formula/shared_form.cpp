#include "formula/shared_form.hpp"

#include "formula/ast.hpp"
#include "formula/parser.hpp"
#include "formula/tokenizer.hpp"

#include <charconv>
#include <vector>

namespace tavro {

namespace {

// Appends a small integer without a temporary text: keys are made for every formula loaded.
void appendInt(std::string& key, int n) {
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  key.append(digits, static_cast<std::size_t>(end - digits));
}

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isNamePart(char c) {
  return isUpperLetter(c) || (c >= 'a' && c <= 'z') || isAsciiDigit(c) || c == '_' || c == '.';
}

// LAMBDA in any case: names are read in capitals.
bool isLambda(std::string_view name) {
  constexpr std::string_view kLambda = "LAMBDA";
  if (name.size() != kLambda.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k)
    if ((name[k] & ~0x20) != kLambda[k]) return false;
  return true;
}

// Appends the key part of a cell reference.
void appendRefKey(std::string& key, bool relCol, int refCol, bool relRow, int refRow, int row,
                  int col) {
  key += '\x01';
  key += relCol ? 'c' : 'C';
  appendInt(key, relCol ? refCol - col : refCol);
  key += relRow ? 'r' : 'R';
  appendInt(key, relRow ? refRow - row : refRow);
  key += '\x02';
}

// The key of a formula made only of cell references in capitals (single or joined by ":"), whole
// numbers, function calls, names of letters and the operators + - * / ^ & = < > % ( ) , : and
// spaces, read in one pass;
// nothing for any other text, which the tokenizer reads. Most formulas of a large sheet are
// of this kind, and tokenizing each cost more than evaluating it.
std::optional<std::string> plainFormKey(std::string_view text, int row, int col) {
  std::string key;
  key.reserve(text.size() + 16);
  const std::size_t n = text.size();
  std::size_t copied = 0, i = 0;
  while (i < n) {
    const char c = text[i];
    if (isAsciiDigit(c)) {
      std::size_t j = i;
      while (j < n && isAsciiDigit(text[j])) ++j;
      // Fractions, exponents, row spans and anything glued on are the tokenizer's.
      if (j < n && (isNamePart(text[j]) || text[j] == ':' || text[j] == '$')) return std::nullopt;
      i = j;
      continue;
    }
    if (isUpperLetter(c) || (c >= 'a' && c <= 'z') || c == '$') {
      std::size_t nameEnd = i;
      if (c != '$') {
        while (nameEnd < n && isNamePart(text[nameEnd])) ++nameEnd;
        std::size_t k = nameEnd;
        while (k < n && text[k] == ' ') ++k;
        if (k < n && text[k] == '(') {
          // A function call; LAMBDA makes values that may run elsewhere.
          if (isLambda(text.substr(i, nameEnd - i))) return std::nullopt;
          i = nameEnd;
          continue;
        }
        // A name of letters alone (TRUE, a defined name) stays as written, unless it may begin
        // a whole-column span, a sheet or a table.
        bool lettersOnly = true;
        for (std::size_t k2 = i; k2 < nameEnd && lettersOnly; ++k2)
          lettersOnly = isUpperLetter(text[k2]) || (text[k2] >= 'a' && text[k2] <= 'z');
        if (lettersOnly) {
          if (isLambda(text.substr(i, nameEnd - i))) return std::nullopt;
          if (nameEnd < n && (text[nameEnd] == ':' || text[nameEnd] == '!' || text[nameEnd] == '[' ||
                              text[nameEnd] == '$'))
            return std::nullopt;
          i = nameEnd;
          continue;
        }
      }
      // \$?[A-Z]{1,3}\$?[1-9][0-9]* and nothing glued on.
      std::size_t j = i;
      const bool absCol = text[j] == '$';
      if (absCol) ++j;
      int refCol = 0, letters = 0;
      while (j < n && isUpperLetter(text[j]) && letters < 4) {
        refCol = refCol * 26 + (text[j] - 'A' + 1);
        ++letters;
        ++j;
      }
      if (letters == 0 || letters > 3 || refCol > 16384) return std::nullopt;
      const bool absRow = j < n && text[j] == '$';
      if (absRow) ++j;
      if (j >= n || text[j] < '1' || text[j] > '9') return std::nullopt;
      long refRow = 0;
      int digits = 0;
      while (j < n && isAsciiDigit(text[j]) && digits < 8) {
        refRow = refRow * 10 + (text[j] - '0');
        ++digits;
        ++j;
      }
      if (refRow > 1048576) return std::nullopt;
      if (j < n && (isNamePart(text[j]) || text[j] == '$' || text[j] == '(' || text[j] == '!' ||
                    text[j] == '['))
        return std::nullopt;
      if (c != '$' && nameEnd != j) return std::nullopt;
      key.append(text.substr(copied, i - copied));
      appendRefKey(key, !absCol, refCol - 1, !absRow, static_cast<int>(refRow) - 1, row, col);
      copied = i = j;
      continue;
    }
    switch (c) {
      case '+': case '-': case '*': case '/': case '^': case '&': case '=': case '<': case '>':
      case '%': case '(': case ')': case ',': case ' ': case ':':
        ++i;
        continue;
      default:
        return std::nullopt;
    }
  }
  key.append(text.substr(copied));
  return key;
}

}  // namespace

std::optional<std::string> sharedFormKey(std::string_view text, int row, int col) {
  if (auto key = plainFormKey(text, row, col)) return key;
  return sharedFormKeyByTokens(text, row, col);
}

std::optional<std::string> sharedFormKeyByTokens(std::string_view text, int row, int col) {
  // The markers below cannot then be confused with the text's own characters.
  if (text.find_first_of("\x01\x02") != std::string_view::npos) return std::nullopt;
  std::string key;
  key.reserve(text.size() + 16);
  Tokenizer tz(text);
  size_t copied = 0;
  Token t;
  for (;;) {
    tz.next(t);
    if (t.kind == Tok::Eof || t.kind == Tok::Invalid) break;
    if (t.kind == Tok::Ident && t.text == "LAMBDA") return std::nullopt;
    if (t.kind == Tok::Area) {
      // Whole columns or rows: each end as an offset from the cell when relative.
      key.append(text.substr(copied, t.begin - copied));
      const std::string_view source = text.substr(t.begin, t.end - t.begin);
      const size_t bang = source.rfind('!');
      const size_t from = bang == std::string_view::npos ? 0 : bang + 1;
      key.append(source.substr(0, from));
      const size_t colon = source.find(':', from);
      const bool cols = t.whole == kWholeColumns;
      const int base = cols ? col : row;
      const int ends[2] = {cols ? t.cell.col : t.cell.row, cols ? t.cellEnd.col : t.cellEnd.row};
      const bool abs[2] = {source[from] == '$',
                           colon + 1 < source.size() && source[colon + 1] == '$'};
      key += '\x01';
      key += cols ? 'K' : 'W';
      for (int i = 0; i < 2; ++i) {
        key += abs[i] ? 'A' : 'a';
        appendInt(key, abs[i] ? ends[i] : ends[i] - base);
      }
      key += '\x02';
      copied = t.end;
      continue;
    }
    if (t.kind != Tok::Ref) continue;
    key.append(text.substr(copied, t.begin - copied));
    std::string_view source = text.substr(t.begin, t.end - t.begin);
    const size_t bang = source.rfind('!');
    if (bang != std::string_view::npos) key.append(source.substr(0, bang + 1));
    const uint8_t rel = relativeParts(source);
    appendRefKey(key, rel & kRelStartCol, t.cell.col, rel & kRelStartRow, t.cell.row, row, col);
    copied = t.end;
  }
  key.append(text.substr(copied));
  return key;
}

// The walk uses its own stack, so deep nesting does not use up the call stack. The result only
// moves from Fixed to Bounded, and anything Varying ends the walk at once.
ReadSet readSetOf(const Node& root) {
  ReadSet out = ReadSet::Fixed;
  std::vector<const Node*> todo{&root};
  while (!todo.empty()) {
    const Node& n = *todo.back();
    todo.pop_back();
    if (n.keepRef) return ReadSet::Varying;
    // ":" and " " between computed references read where the values point.
    if (n.kind == NodeKind::Binary && (n.op == Op::Range || n.op == Op::Intersect))
      return ReadSet::Varying;
    switch (n.kind) {
      case NodeKind::Literal:
      case NodeKind::Omitted:
      case NodeKind::Failed:
      case NodeKind::Ref:
        break;
      case NodeKind::Group:
      case NodeKind::Unary:
      case NodeKind::Percent:
      case NodeKind::Binary:
      case NodeKind::Call:
        for (const auto& k : n.kids) {
          // Only a range that is a direct argument counts as bounded. In SUM((A1:B2)) the range
          // sits under a group, is pushed like any other node and ends in the default case as
          // Varying.
          if (n.kind == NodeKind::Call && k->kind == NodeKind::Range) {
            out = ReadSet::Bounded;
            continue;
          }
          todo.push_back(k.get());
        }
        break;
      case NodeKind::Special:
        // LET evaluates every binding; ROW and COLUMN read no cell.
        if (n.form != SpecialForm::Let && n.form != SpecialForm::Row &&
            n.form != SpecialForm::Column)
          return ReadSet::Varying;
        for (const auto& k : n.kids) todo.push_back(k.get());
        break;
      default:  // ranges outside calls, names, structured references
        return ReadSet::Varying;
    }
  }
  return out;
}

}  // namespace tavro
