// Change Case: texts are rewritten as texts (never read again as typed input, so "true" stays a
// text), keeping each cell's style; stored cells are visited, never empty positions.
#include "tavro/ranges/change_case.hpp"

#include <algorithm>

#include "tavro/text_case.hpp"

namespace tavro::ranges {

namespace {

// Continuation bytes, 0x80 to 0xBF, count as length 1, so a walk over malformed text still moves
// forward. A lead byte of 0xC3 gives 2.
std::size_t codePointLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Letters are told by having two cases: what matters here is only the letters that do.
bool letterOrDigit(std::string_view piece) {
  if (piece.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(piece[0]);
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  // A longer piece that reads the same in both cases, such as a dash, is no word character, so a
  // letter after it starts a new word.
  return toLowerText(piece) != toUpperText(piece);
}

}  // namespace

// Lower-cases the whole text, then raises the first character of each run of letters and digits.
// "heLLO o'neil" becomes "Hello O'Neil", while "3rd" stays as it is because the digit already
// opened the word.
std::string capitalizeEachWord(std::string_view text) {
  const std::string lower = toLowerText(text);
  std::string out;
  out.reserve(lower.size());
  bool afterWordChar = false;
  for (std::size_t i = 0; i < lower.size();) {
    // The cap keeps a sequence cut off at the end of the text from reaching past it.
    const std::size_t len =
        std::min(codePointLength(static_cast<unsigned char>(lower[i])), lower.size() - i);
    const std::string_view piece(lower.data() + i, len);
    i += len;
    const bool wordChar = letterOrDigit(piece);
    if (wordChar && !afterWordChar)
      out += toUpperText(piece);
    else
      out.append(piece);
    afterWordChar = wordChar;
  }
  return out;
}

// Works in two passes: the first collects the new texts, the second writes them. A refusal for
// size therefore leaves the model untouched, and no cell is written while the sheet's cells are
// being walked.
Outcome<ChangeCaseResult> changeCase(model::WorkbookModel& model,
                                     const ChangeCaseRequest& request) {
  using R = Outcome<ChangeCaseResult>;
  if (request.mode != "lower" && request.mode != "upper" && request.mode != "words")
    return R::refused("Unknown case.");
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused("Unknown sheet.");
  struct Change {
    int row;
    int col;
    std::string text;
  };
  std::vector<Change> changes;
  long long visited = 0;
  for (const model::Range& raw : request.ranges) {
    const model::Range r{std::max(0, raw.minRow), std::min(model::MAX_ROWS - 1, raw.maxRow),
                         std::max(0, raw.minCol), std::min(model::MAX_COLS - 1, raw.maxCol)};
    if (r.minRow > r.maxRow || r.minCol > r.maxCol) continue;
    sheet->cells.forEachRowMajorInRange(r, [&](int row, int col, const model::Cell& cell) {
      // Stored cells of any kind count towards the limit, formulas and numbers included, since the
      // limit is on the visit. Past it the walk still runs on but does no more work.
      if (++visited > kMaxChangeCaseCells || cell.formula || cell.kind != model::ValueKind::Text)
        return;
      const model::CellView view = model.cellView(request.sheet, row, col);
      if (view.text == nullptr) return;
      std::string next = request.mode == "lower"   ? toLowerText(*view.text)
                         : request.mode == "upper" ? toUpperText(*view.text)
                                                   : capitalizeEachWord(*view.text);
      // Texts already in the wanted case are left out, so they are neither written nor counted.
      if (next != *view.text) changes.push_back({row, col, std::move(next)});
    });
  }
  if (visited > kMaxChangeCaseCells) return R::refused(std::string(kChangeCaseTooMany));
  for (const Change& c : changes) {
    // The record exists because the cell was met in the walk and nothing has removed it since.
    // Changing "v" in a copy of the full record is what keeps the style and other entries.
    model::JsonValue record = *model.getCell(request.sheet, c.row, c.col);
    record.asObject().set("v", model::JsonValue(c.text));
    model.setCellObject(request.sheet, c.row, c.col, record);
  }
  return R::done(ChangeCaseResult{static_cast<long long>(changes.size())});
}

}  // namespace tavro::ranges
