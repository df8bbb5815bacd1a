// Writing the workbook document. Cells are streamed straight from the blocks so that a large
// sheet never exists as a tree; everything else is written from its stored record.
#include <algorithm>
#include <functional>
#include <tuple>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

// Moves to a new line with two spaces per level of depth. In compact mode it writes nothing, so
// callers call it unconditionally and both layouts share one code path.
void newline(std::string& out, bool pretty, int depth) {
  if (!pretty) return;
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

using Special = std::function<bool(std::string_view key, std::string& out, int depth)>;

// Writes the members in their stored order. The key and colon are already out when special is
// asked, so it must either write a complete value and return true, or write nothing and return
// false, which sends the stored value through appendJson. The depth it receives is that of the
// member, so a closing bracket written at that depth lines up with the key.
void writeObject(std::string& out, const JsonObject& o, bool pretty, int depth, const Special& special) {
  if (o.empty()) {
    out += "{}";
    return;
  }
  out += '{';
  bool first = true;
  for (const auto& m : o.members()) {
    if (!first) out += ',';
    first = false;
    newline(out, pretty, depth + 1);
    appendJsonString(out, m.key);
    out += pretty ? ": " : ":";
    if (!special || !special(m.key, out, depth + 1)) appendJson(out, m.value, pretty, depth + 1);
  }
  newline(out, pretty, depth);
  out += '}';
}

// A width of 80.5 for column 3 becomes [3,80.5]. Pairs follow the order of the map's entries.
JsonValue indexPairs(const OrderedIndexMap<double>& map) {
  JsonArray a;
  a.reserve(map.size());
  for (const auto& [k, v] : map.entries()) a.emplace_back(JsonArray{JsonValue(k), JsonValue(v)});
  return a;
}

// Line default styles as [index, style record] pairs.
JsonValue lineStyles(const OrderedIndexMap<std::uint32_t>& map, const StylePool& styles) {
  JsonArray a;
  a.reserve(map.size());
  for (const auto& [k, id] : map.entries())
    a.emplace_back(JsonArray{JsonValue(k), JsonValue(styles.style(id))});
  return a;
}

JsonValue indexList(const OrderedIndexSet& set) {
  JsonArray a;
  a.reserve(set.size());
  set.forEach([&](int k) { a.emplace_back(k); });
  return a;
}

JsonValue recordList(const std::vector<JsonValue>& list) { return JsonArray(list.begin(), list.end()); }

// Every key of a sheet record except the cells, in document order; cells hold a placeholder.
JsonObject sheetShell(const Sheet& sheet, const StylePool& styles) {
  // The features pointer is dereferenced unchecked, so a sheet must have its features before it is
  // written.
  const SheetFeatures& f = *sheet.features;
  JsonObject s;
  s.set("id", sheet.id);
  s.set("name", sheet.name);
  s.set("protected", f.isProtected);
  s.set("protection", f.protection);
  s.set("hidden", f.hidden);
  s.set("tabColor", f.tabColor);
  s.set("showGridlines", f.showGridlines);
  s.set("pageLayout", f.pageLayout);
  // The key has to be present even though its list is empty: serialize streams the cells when
  // writeObject reaches this member, and without it no cells would be written.
  s.set("cells", JsonArray{});
  s.set("colWidths", indexPairs(f.colWidths));
  s.set("rowHeights", indexPairs(f.rowHeights));
  // Column styles, row styles and scenarios are left out when empty, while the other lists are
  // written as []. A reader has to take these missing keys as none.
  if (!f.colStyles.empty()) s.set("colStyles", lineStyles(f.colStyles, styles));
  if (!f.rowStyles.empty()) s.set("rowStyles", lineStyles(f.rowStyles, styles));
  s.set("hiddenCols", indexList(f.hiddenCols));
  s.set("hiddenRows", indexList(f.hiddenRows));
  s.set("filteredRows", indexList(f.filteredRows));
  JsonArray merges;
  for (const Range& m : f.merges) merges.push_back(rangeToJson(m));
  s.set("merges", std::move(merges));
  s.set("freeze", makeObject({{"rows", f.freezeRows}, {"cols", f.freezeCols}}));
  s.set("autoFilter", f.autoFilter);
  s.set("conditionalFormats", recordList(f.conditionalFormats));
  s.set("dataValidations", recordList(f.dataValidations));
  s.set("tables", recordList(f.tables));
  s.set("charts", recordList(f.charts));
  s.set("sparklines", recordList(f.sparklines));
  s.set("pivots", recordList(f.pivots));
  s.set("pivotControls", recordList(f.pivotControls));
  s.set("objects", recordList(f.objects));
  s.set("comments", recordList(f.comments));
  s.set("rowGroups", recordList(f.rowGroups));
  s.set("colGroups", recordList(f.colGroups));
  s.set("solverModel", f.solverModel);
  if (!f.scenarios.empty()) s.set("scenarios", recordList(f.scenarios));
  return s;
}

// The empty sheets list marks the place of the real one: toJSON sets it again with full records,
// and serialize writes its own text when it meets the key.
JsonObject topShell(const WorkbookState& st) {
  JsonObject top;
  top.set("schema", "tavro.calculate.workbook");
  top.set("formatVersion", 1);
  top.set("app", "Tavro Calculate");
  top.set("title", st.title);
  const WorkbookProperties& p = st.properties;
  top.set("properties", makeObject({{"author", p.author},
                                    {"subject", p.subject},
                                    {"description", p.description},
                                    {"keywords", p.keywords},
                                    {"category", p.category},
                                    {"protectStructure", p.protectStructure}}));
  top.set("createdAt", st.createdAt);
  top.set("modifiedAt", st.modifiedAt);
  top.set("activeSheetId", st.activeSheetId);
  top.set("sheets", JsonArray{});
  top.set("namedRanges", recordList(*st.namedRanges));
  return top;
}

}  // namespace

// Gives null for an unknown id. This builds a tree node for every cell, which serialize avoids, so
// its cost grows with the sheet.
JsonValue WorkbookModel::sheetRecord(std::string_view id) const {
  const Sheet* sheet = sheetById(id);
  if (!sheet) return nullptr;
  JsonObject s = sheetShell(*sheet, pools_->styles);
  JsonArray cells;
  // The result of find is dereferenced directly, so each position in the insertion order must
  // still hold a cell.
  for (const auto& p : sheet->cells.insertionOrder())
    cells.emplace_back(JsonArray{JsonValue(p.row), JsonValue(p.col), cellRecord(*sheet->cells.find(p.row, p.col))});
  s.set("cells", std::move(cells));
  return s;
}

// Removes the placeholder rather than leaving it, so that a summary has no cells key at all and
// cannot be mistaken for the record of an empty sheet.
JsonValue WorkbookModel::sheetSummary(std::string_view id) const {
  const Sheet* sheet = sheetById(id);
  if (!sheet) return nullptr;
  JsonObject s = sheetShell(*sheet, pools_->styles);
  s.erase("cells");
  return s;
}

JsonValue WorkbookModel::toJSON() const {
  JsonObject top = topShell(state_);
  JsonArray sheets;
  // Sheets are looked up again by id, so ids must be unique: two sheets sharing one would give the
  // same record twice.
  for (const auto& s : state_.sheets) sheets.push_back(sheetRecord(s->id));
  top.set("sheets", std::move(sheets));
  return top;
}

// Only the top record and one sheet shell at a time exist as trees. Two nested callbacks step in
// at the sheets and cells keys and append straight to the output. A key added to either shell
// therefore appears here and in toJSON alike, but a change to how cells are written must be made
// in both.
std::string WorkbookModel::serialize(bool pretty) const {
  std::string out;
  const CellPools& pools = *pools_;
  // Text of each style, indexed by style id and made at its first use, since many cells can share
  // a style. In pretty mode the text includes its indentation, so reuse is right only because
  // every cell is written at the same depth: sheets at 1, a sheet at 2, cells at 3, the cell
  // record at 5 and its style at 6.
  std::vector<std::string> styleText(pools.styles.size());
  std::vector<bool> styleDone(pools.styles.size(), false);

  const auto writeCell = [&](const Cell& c, int depth) {
    // A rich cell keeps its whole record in the pool, so it is written as it stands and the
    // layout, formula and style fields are not consulted.
    if (c.kind == ValueKind::Rich) {
      appendJson(out, pools.rich[c.payload], pretty, depth);
      return;
    }
    if (c.layout == 0) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    // The layout holds up to three two-bit codes, lowest bits first, giving both which keys exist
    // and their order: 1 is "v", 2 is "f", 3 is "s" and 0 is skipped. Layout 13 is binary 1101, so
    // shift 0 gives 1, shift 2 gives 3 and shift 4 gives 0: "v" is written, then "s".
    for (int shift = 0; shift < 6; shift += 2) {
      const int code = (c.layout >> shift) & 3;
      if (!code) continue;
      if (!first) out += ',';
      first = false;
      newline(out, pretty, depth + 1);
      out += code == 1 ? "\"v\"" : code == 2 ? "\"f\"" : "\"s\"";
      out += pretty ? ": " : ":";
      if (code == 1) {
        switch (c.kind) {
          case ValueKind::Number: appendJsonNumber(out, c.number()); break;
          case ValueKind::Text: appendJsonString(out, pools.texts.text(c.ref())); break;
          case ValueKind::True: out += "true"; break;
          case ValueKind::False: out += "false"; break;
          default: out += "null";
        }
      } else if (code == 2) {
        // Formula numbers start at 1, so 1 names pool entry 0. A layout may hold code 2 only when
        // the cell has such a number.
        appendJsonString(out, pools.formulas.text(c.formula - 1));
      } else {
        if (!styleDone[c.style]) {
          appendJson(styleText[c.style], JsonValue(pools.styles.style(c.style)), pretty, depth + 1);
          styleDone[c.style] = true;
        }
        out += styleText[c.style];
      }
    }
    newline(out, pretty, depth);
    out += '}';
  };

  const auto writeCells = [&](const Sheet& sheet, int depth) {
    // The blocks are visited in their own order, so the cells are sorted by seq to make the output
    // independent of it. Only a small tuple with a pointer is held per cell, and the pointers
    // refer into the blocks, so cells must not move until writing ends.
    std::vector<std::tuple<std::uint32_t, int, int, const Cell*>> order;
    order.reserve(sheet.cells.size());
    sheet.cells.forEach([&](int row, int col, const Cell& c) { order.emplace_back(c.seq, row, col, &c); });
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    if (order.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    bool first = true;
    for (const auto& [seq, row, col, cell] : order) {
      if (!first) out += ',';
      first = false;
      newline(out, pretty, depth + 1);
      out += '[';
      newline(out, pretty, depth + 2);
      appendJsonNumber(out, row);
      out += ',';
      newline(out, pretty, depth + 2);
      appendJsonNumber(out, col);
      out += ',';
      newline(out, pretty, depth + 2);
      writeCell(*cell, depth + 2);
      newline(out, pretty, depth + 1);
      out += ']';
    }
    newline(out, pretty, depth);
    out += ']';
  };

  const JsonObject top = topShell(state_);
  writeObject(out, top, pretty, 0, [&](std::string_view key, std::string& o, int depth) {
    if (key != "sheets") return false;
    if (state_.sheets.empty()) {
      o += "[]";
      return true;
    }
    o += '[';
    for (std::size_t i = 0; i < state_.sheets.size(); ++i) {
      if (i) o += ',';
      newline(o, pretty, depth + 1);
      const Sheet& sheet = *state_.sheets[i];
      // The string parameter is unnamed because writeCells appends to the captured output. That is
      // the same string as the one passed in, which keeps the cells in their place after the key.
      writeObject(o, sheetShell(sheet, pools_->styles), pretty, depth + 1, [&](std::string_view k, std::string&, int d) {
        if (k != "cells") return false;
        writeCells(sheet, d);
        return true;
      });
    }
    newline(o, pretty, depth);
    o += ']';
    return true;
  });
  return out;
}

}  // namespace tavro::model
