// Between cell records ({v, f, s} in any order) and compact cells. Records with other keys or
// other value types are kept whole, so that a loaded document is written back unchanged.
#include <cmath>

#include "tavro/bit_cast.hpp"

#include "tavro/model/workbook_model.hpp"

#include "model/streamed_cell.hpp"

namespace tavro::model {

namespace {

// Codes for the slots of a layout, two bits each from the lowest up, with 0 for an unused slot. A
// layout therefore tells both which keys a record has and their order.
constexpr std::uint8_t kKeyV = 1, kKeyF = 2, kKeyS = 3;

}  // namespace

// Fills in value and layout only. The formula id stays 0 even if the layout has a formula slot,
// and cellRecord looks up formula - 1, so the id must be set before the cell is turned back into a
// record.
Cell encodeStreamedCell(CellPools& pools, const StreamedCell& streamed) {
  Cell cell;
  const auto value = [&] {
    switch (streamed.kind) {
      case StreamedCell::Kind::Number:
        // JSON has no infinity or NaN, so such a number is stored as an error text.
        if (std::isfinite(streamed.number)) {
          cell.kind = ValueKind::Number;
          cell.payload = tavro::bitCast<std::uint64_t>(streamed.number);
        } else {
          cell.kind = ValueKind::Text;
          cell.payload = pools.texts.intern("#NUM!");
        }
        break;
      case StreamedCell::Kind::Text:
        cell.kind = ValueKind::Text;
        cell.payload = pools.texts.intern(streamed.text);
        break;
      case StreamedCell::Kind::True: cell.kind = ValueKind::True; break;
      case StreamedCell::Kind::False: cell.kind = ValueKind::False; break;
      default: cell.kind = ValueKind::Null;
    }
  };
  const bool hasValue = streamed.kind != StreamedCell::Kind::Absent;
  if (hasValue) value();
  // Formula first gives 2 + (1 << 2) = 6, value first gives 1 + (2 << 2) = 9.
  if (hasValue && streamed.hasFormula) {
    cell.layout = streamed.formulaFirst ? static_cast<KeyLayout>(kKeyF | (kKeyV << 2))
                                        : static_cast<KeyLayout>(kKeyV | (kKeyF << 2));
  } else {
    // A cell without a value is laid out as formula only.
    cell.layout = hasValue ? kKeyV : kKeyF;
  }
  return cell;
}

// Returns no cell only if the record is not an object; any object can be stored, as a rich cell if
// need be.
std::optional<Cell> WorkbookModel::encodeCell(const JsonValue& record) {
  if (!record.isObject()) return std::nullopt;
  Cell cell;
  // A layout has three slots, one for each known key, so a record with more keys can only be rich.
  bool compact = record.asObject().size() <= 3;
  int shift = 0;
  if (compact) {
    for (const auto& m : record.asObject().members()) {
      std::uint8_t code = 0;
      if (m.key == "v") {
        code = kKeyV;
        if (m.value.isNumber()) {
          cell.kind = ValueKind::Number;
          cell.payload = tavro::bitCast<std::uint64_t>(m.value.asNumber());
        } else if (m.value.isString()) {
          cell.kind = ValueKind::Text;
          cell.payload = pools_->texts.intern(m.value.asString());
        } else if (m.value.isBool()) {
          cell.kind = m.value.asBool() ? ValueKind::True : ValueKind::False;
        } else if (m.value.isNull()) {
          cell.kind = ValueKind::Null;
        } else {
          // Arrays and objects as values have no compact form.
          compact = false;
        }
      } else if (m.key == "f" && m.value.isString()) {
        code = kKeyF;
        cell.formula = pools_->formulas.intern(m.value.asString()) + 1;
      } else if (m.key == "s" && m.value.isObject()) {
        code = kKeyS;
        cell.style = pools_->styles.intern(m.value.asObject());
      } else {
        compact = false;
      }
      if (!compact) break;
      // Slots are filled in the order of the record's keys: style then value gives 3 + (1 << 2) =
      // 7.
      cell.layout = static_cast<KeyLayout>(cell.layout | (code << shift));
      shift += 2;
    }
  }
  if (!compact) {
    // Drops what earlier keys had already filled in. The payload becomes the index of the whole
    // record in the rich pool; equal records are not shared there.
    cell = Cell{};
    cell.kind = ValueKind::Rich;
    cell.payload = pools_->rich.size();
    pools_->rich.push_back(record);
  }
  return cell;
}

// Walks the slots from the lowest bits up and sets the keys in that order, which restores the key
// order of the encoded record.
JsonValue WorkbookModel::cellRecord(const Cell& cell) const {
  if (cell.kind == ValueKind::Rich) return pools_->rich[cell.payload];
  JsonObject o;
  for (int shift = 0; shift < 6; shift += 2) {
    const int code = (cell.layout >> shift) & 3;
    if (code == kKeyV) {
      switch (cell.kind) {
        case ValueKind::Number: o.set("v", cell.number()); break;
        case ValueKind::Text: o.set("v", pools_->texts.text(cell.ref())); break;
        case ValueKind::True: o.set("v", true); break;
        case ValueKind::False: o.set("v", false); break;
        // A value slot of any other kind, such as Null, is written as an explicit null, not left
        // out.
        default: o.set("v", nullptr);
      }
    } else if (code == kKeyF) {
      o.set("f", pools_->formulas.text(cell.formula - 1));
    } else if (code == kKeyS) {
      o.set("s", pools_->styles.style(cell.style));
    }
  }
  return o;
}

}  // namespace tavro::model
