// Sheet, table and table-column renames inside formula text.
#include <vector>

#include "formula/reference_scan.hpp"
#include "tavro/address.hpp"
#include "tavro/reference_rewrite.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

using rewrite::RefSite;

namespace {

// Splices replacements given as (begin, end, text) in ascending order.
struct Splice {
  // Offsets count from the "=" of the formula, and `end` is one past the last character replaced.
  std::size_t begin;
  std::size_t end;
  std::string text;
};

// Copies the untouched stretches between splices and puts each new text in place of its own.
// `copied` marks how far the formula has been consumed, so splices must not overlap and must be
// pushed in scan order.
std::string applySplices(std::string_view formula, const std::vector<Splice>& splices) {
  if (splices.empty()) return std::string(formula);
  std::string out;
  out.reserve(formula.size() + 16);
  std::size_t copied = 0;
  for (const Splice& s : splices) {
    out.append(formula.substr(copied, s.begin - copied));
    out.append(s.text);
    copied = s.end;
  }
  out.append(formula.substr(copied));
  return out;
}

// Structured reference tokens of the formula (offsets relative to the whole formula).
template <class F>
void forEachStructured(std::string_view formula, F&& f) {
  if (formula.empty() || formula.front() != '=') return;
  // One buffer per thread is reused between calls. tokenizeCode clears it while the loop below
  // reads it, so a callback must not call forEachStructured again, nor keep the spec view after it
  // returns.
  thread_local std::vector<Token> tokens;
  rewrite::tokenizeCode(formula.substr(1), tokens);
  // Token offsets leave out the "=", hence the + 1.
  for (const Token& t : tokens)
    if (t.kind == Tok::Structured) f(t.begin + 1, t.tableName, std::string_view(t.spec));
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlankChar(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlankChar(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// Both ends of a range are checked, since each can carry its own qualifier. An absent newName
// means the sheet was deleted.
std::string renameSheetReferences(std::string_view formula, std::string_view oldName,
                                  std::optional<std::string_view> newName) {
  const auto isOld = [&](std::string_view sheet) { return rewrite::sameSheetName(sheet, oldName); };
  // A qualifier names the sheet itself or, for a run of sheets, one of its two ends.
  const auto namesOld = [&](const rewrite::Endpoint& e) {
    if (!e.qualified) return false;
    if (isOld(e.sheet)) return true;
    const auto span = rewrite::sheetSpanOf(e.sheet);
    return span && (isOld(span->first) || isOld(span->last));
  };
  // The qualifier written again with the new name in place of the old one.
  const auto qualifier = [&](const rewrite::Endpoint& e) {
    // newName is read without a test, so this may run only after the deleted case has returned.
    if (isOld(e.sheet)) return formulaSheetToken(*newName);
    const auto span = rewrite::sheetSpanOf(e.sheet);
    // Reached for a second end on some other sheet when the first end is the one being renamed.
    if (!span) return formulaSheetToken(e.sheet);
    // With Jan renamed to Q1, "Jan:Mar" becomes "Q1:Mar"; an end that does not match is carried
    // over.
    return rewrite::sheetSpanToken(isOld(span->first) ? *newName : span->first,
                                   isOld(span->last) ? *newName : span->last);
  };
  const auto cellPart = [&](const rewrite::Endpoint& e) {
    // For qualified endpoints only: there the character before refBegin is the "!".
    return formula.substr(e.refBegin - 1, e.end - e.refBegin + 1);  // "!" and the cell
  };
  const auto rewritten = rewrite::appendSites(formula, [&](const RefSite& s, std::string& out) {
    const bool firstOld = namesOld(s.a);
    const bool secondOld = s.b && namesOld(*s.b);
    if (!firstOld && !secondOld) return false;
    // A reference into a deleted sheet, or a run that lost an end, is gone.
    if (!newName) {
      // One lost end is enough to give up the whole range, so Old!A1:B2 becomes a single #REF!.
      out = "#REF!";
      return true;
    }
    if (firstOld) {
      out += qualifier(s.a);
      out.append(cellPart(s.a));
    } else {
      out.append(formula.substr(s.a.begin, s.a.end - s.a.begin));
    }
    if (!s.b) return true;
    out += ':';
    if (!s.b->qualified) {
      out.append(formula.substr(s.b->begin, s.b->end - s.b->begin));
    } else {
      // Once the first end is rewritten, a qualified second end is written as its own token.
      out += qualifier(*s.b);
      out.append(cellPart(*s.b));
    }
    return true;
  });
  return rewritten ? *rewritten : std::string(formula);
}

std::string renameTableReferences(std::string_view formula, std::string_view oldName,
                                  std::string_view newName) {
  if (oldName.empty() || newName.empty()) return std::string(formula);
  std::vector<Splice> splices;
  forEachStructured(formula, [&](std::size_t begin, std::string_view table, std::string_view) {
    // A local reference such as [@Qty] names no table and is passed over. Names are compared
    // without regard to case.
    if (!table.empty() && rewrite::sameSheetName(table, oldName))
      splices.push_back(Splice{begin, begin + table.size(), std::string(newName)});
  });
  return applySplices(formula, splices);
}

bool formulaMentionsTable(std::string_view formula, std::string_view tableName) {
  bool found = false;
  forEachStructured(formula, [&](std::size_t, std::string_view table, std::string_view) {
    if (!table.empty() && rewrite::sameSheetName(table, tableName)) found = true;
  });
  return found;
}

// Renames a column inside references to tableName. localAllowed says that references without a
// table name belong to that table too, and the "@" forms are renamed only when it is set.
std::string renameStructuredColumnReferences(std::string_view formula, std::string_view tableName,
                                             std::string_view oldName, std::string_view newName,
                                             bool localAllowed) {
  if (oldName.empty() || newName.empty()) return std::string(formula);
  const std::string oldLower = toLowerText(oldName);
  const auto isOld = [&](std::string_view name) {
    return toLowerText(trimBlanks(name)) == oldLower;
  };
  std::vector<Splice> splices;
  forEachStructured(formula, [&](std::size_t begin, std::string_view table, std::string_view spec) {
    const bool ownTable = !table.empty() && rewrite::sameSheetName(table, tableName);
    const bool local = table.empty();
    if (!ownTable && !(local && localAllowed)) return;
    // The table name is followed directly by its spec, so this is the offset of the "[".
    const std::size_t specBegin = begin + table.size();
    // spec is "[...]": the inside is one name, "@name", "@[name]" or a list of "[item]"s.
    const std::string_view body = spec.substr(1, spec.size() - 2);
    const auto replaceAt = [&](std::size_t offsetInSpec, std::size_t length) {
      splices.push_back(Splice{specBegin + offsetInSpec, specBegin + offsetInSpec + length,
                               std::string(newName)});
    };
    if (body.find('[') == std::string_view::npos) {
      if (!body.empty() && body.front() == '@') {
        // In "[@Price]" the name starts at offset 2 and is one shorter than the body, 5 characters
        // out of 6. Blanks around the name are replaced along with it.
        if (localAllowed && isOld(body.substr(1))) replaceAt(2, body.size() - 1);
      } else if (ownTable && isOld(body)) {
        replaceAt(1, body.size());
      }
      return;
    }
    const bool rowLocal = !body.empty() && body.front() == '@';
    if (rowLocal && !localAllowed) return;
    if (!rowLocal && !ownTable) return;
    // Items at depth one: "[name]".
    std::size_t i = 1;
    // The first and last characters are the outer brackets. In "[[Qty]:[Price]]" the item Price
    // has its "[" at 7 and its "]" at 13, so 5 characters at offset 8 are replaced.
    while (i + 1 < spec.size()) {
      if (spec[i] != '[') {
        ++i;
        continue;
      }
      const std::size_t close = spec.find(']', i + 1);
      // A "]" that is missing or is the outer one means the item was not closed, and the scan
      // stops.
      if (close == std::string_view::npos || close >= spec.size() - 1) break;
      const std::string_view item = spec.substr(i + 1, close - i - 1);
      // Items starting with "#" are section keywords rather than column names.
      if (!item.empty() && item.front() != '#' && isOld(item)) replaceAt(i + 1, item.size());
      i = close + 1;
    }
  });
  return applySplices(formula, splices);
}

}  // namespace tavro
