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

}  // namespace

std::optional<std::string> sharedFormKey(std::string_view text, int row, int col) {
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
    key += '\x01';
    key += rel & kRelStartCol ? 'c' : 'C';
    appendInt(key, rel & kRelStartCol ? t.cell.col - col : t.cell.col);
    key += rel & kRelStartRow ? 'r' : 'R';
    appendInt(key, rel & kRelStartRow ? t.cell.row - row : t.cell.row);
    key += '\x02';
    copied = t.end;
  }
  key.append(text.substr(copied));
  return key;
}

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
