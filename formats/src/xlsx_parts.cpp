/*
 * Reads the parts of an XLSX package that surround the cells: relationships, the sheet and name
 * lists, number formats and shared strings. Each read function checks that its part is in the
 * archive and runs a small event handler over the XML, which fills the caller's container
 * directly. The functions return an error text, or nullopt when there is nothing to report, which
 * includes an absent optional part. Text helpers resolve part names, decode escaped characters and
 * turn cell names into positions.
 */
#include "xlsx_parts.hpp"

#include <algorithm>
#include <charconv>

#include "number_format_kind.hpp"
#include "xml_stream.hpp"

namespace tavro::formats::detail {
namespace {

// Relationships sit in a "_rels" folder beside their part: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". An empty part name gives "_rels/.rels", the relationships of the
// package itself.
std::string relsPartFor(std::string_view part) {
  const auto slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash + 1)) + "_rels/" + std::string(part.substr(slash + 1)) +
         ".rels";
}

// Characters after the number are ignored, so "14x" gives 14; text without a leading number, or a
// number too large for int, gives the fallback.
int parseInt(std::string_view text, int fallback) {
  int value = fallback;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() ? value : fallback;
}

bool isTrue(std::optional<std::string_view> value) {
  return value && (*value == "1" || *value == "true");
}

// Collects relationships by id, with targets already resolved against the source part. If an id is
// repeated, the later entry replaces the earlier one. source_ is a view that must stay valid for
// the whole parse.
class RelationshipsHandler : public XmlHandler {
 public:
  RelationshipsHandler(std::string_view source, std::map<std::string, XlsxRelationship>& out)
      : source_(source), out_(out) {}
  void startElement(std::string_view name, XmlAttributes attributes) override {
    if (localName(name) != "Relationship") return;
    const auto id = attribute(attributes, "Id");
    const auto target = attribute(attributes, "Target");
    // External targets point outside the archive, so they cannot be resolved to a part name.
    if (!id || !target || attribute(attributes, "TargetMode") == "External") return;
    out_[std::string(*id)] = XlsxRelationship{
        std::string(attribute(attributes, "Type").value_or("")), resolvePartName(source_, *target)};
  }
  void endElement(std::string_view) override {}

 private:
  std::string_view source_;
  std::map<std::string, XlsxRelationship>& out_;
};

// Fills the workbook in file order. The order of sheets matters, because a local name refers to
// its sheet by position in that list, whatever kind of sheet it is.
class WorkbookHandler : public XmlHandler {
 public:
  explicit WorkbookHandler(XlsxWorkbook& out) : out_(out) {}
  void startElement(std::string_view name, XmlAttributes attributes) override {
    const auto local = localName(name);
    if (local == "workbookPr") {
      out_.date1904 = isTrue(attribute(attributes, "date1904"));
    } else if (local == "sheet") {
      // The relationship id is the only attribute named "id" (in the relationships namespace).
      out_.sheets.push_back(XlsxSheetEntry{std::string(attribute(attributes, "name").value_or("")),
                                           std::string(attribute(attributes, "id").value_or(""))});
      const auto state = attribute(attributes, "state").value_or("visible");
      out_.sheets.back().hidden = state == "hidden" || state == "veryHidden";
    } else if (local == "definedName" && out_.names.size() < kMaxDefinedNames) {
      XlsxDefinedName entry;
      entry.name = std::string(attribute(attributes, "name").value_or(""));
      // Up to five digits are accepted, which keeps the index small. It is also computed for other
      // text, but then digits is false and localSheet stays empty.
      if (auto sheetIndex = attribute(attributes, "localSheetId")) {
        std::size_t index = 0;
        bool digits = !sheetIndex->empty() && sheetIndex->size() < 6;
        for (char c : *sheetIndex) {
          digits = digits && c >= '0' && c <= '9';
          index = index * 10 + std::size_t(c - '0');
        }
        if (digits) entry.localSheet = index;
      }
      out_.names.push_back(std::move(entry));
      // Set just for names that were stored, so the text of a name past the limit is not added to
      // the one before it.
      inName_ = true;
    }
  }
  void characters(std::string_view text) override {
    // A name's text may arrive in several pieces, so they are joined here. inName_ implies that
    // names has an entry, which makes back() valid.
    if (inName_ && out_.names.back().text.size() + text.size() <= kMaxNameText)
      out_.names.back().text += text;
  }
  void endElement(std::string_view name) override {
    const auto local = localName(name);
    if (local == "definedName") inName_ = false;
    // The sheet list and workbookPr come before the defined names in a workbook part, so the
    // handler has what it needs by now.
    if (local == "definedNames") done = true;
  }

 private:
  // Names beyond these are not read (the workbook keeps at most 500).
  static constexpr std::size_t kMaxDefinedNames = 1000;
  static constexpr std::size_t kMaxNameText = 32767;
  XlsxWorkbook& out_;
  bool inName_ = false;
};

// Pushes one hint per xf of cellXfs, so a position in out_ equals the style index a cell uses. The
// two flags are needed because xf also occurs in cellStyleXfs and numFmt also occurs in
// differential formats, and counting those would shift or overwrite entries.
class StylesHandler : public XmlHandler {
 public:
  explicit StylesHandler(std::vector<ValueHint>& out) : out_(out) {}
  void startElement(std::string_view name, XmlAttributes attributes) override {
    const auto local = localName(name);
    if (local == "numFmts") {
      inFormats_ = true;
    } else if (local == "cellXfs") {
      inCellFormats_ = true;
    } else if (local == "numFmt" && inFormats_) {
      const int id = parseInt(attribute(attributes, "numFmtId").value_or(""), -1);
      custom_[id] = hintForFormatCode(attribute(attributes, "formatCode").value_or(""));
    } else if (local == "xf" && inCellFormats_) {
      const int id = parseInt(attribute(attributes, "numFmtId").value_or("0"), 0);
      // Formats defined in the file take precedence over the built-in meaning of the same id.
      const auto found = custom_.find(id);
      out_.push_back(found != custom_.end() ? found->second : hintForBuiltinFormat(id));
    }
  }
  void endElement(std::string_view name) override {
    const auto local = localName(name);
    if (local == "numFmts") inFormats_ = false;
    if (local == "cellXfs") {
      inCellFormats_ = false;
      done = true;
    }
  }

 private:
  std::vector<ValueHint>& out_;
  std::map<int, ValueHint> custom_;
  bool inFormats_ = false;
  bool inCellFormats_ = false;
};

// Walks the string items in order and keeps the text of those whose index is a key of wanted_.
// While an item is open, count_ is its zero-based index; closing it raises count_ to the number of
// items read.
class SharedStringsHandler : public XmlHandler {
 public:
  SharedStringsHandler(std::unordered_map<std::uint32_t, std::string>& wanted, std::uint64_t& count)
      : wanted_(wanted), count_(count) {
    for (const auto& entry : wanted_) last_ = std::max(last_, std::uint64_t{entry.first});
  }
  void startElement(std::string_view name, XmlAttributes) override {
    const auto local = localName(name);
    if (local == "si") {
      // The range is checked before the cast, as a narrowed counter would wrap round and match a
      // low index again.
      const auto found =
          count_ <= UINT32_MAX ? wanted_.find(static_cast<std::uint32_t>(count_)) : wanted_.end();
      // The pointer into the map stays valid because nothing is inserted during the parse.
      current_ = found != wanted_.end() ? &found->second : nullptr;
      if (current_ != nullptr) current_->clear();
    } else if (local == "rPh") {
      ++phonetic_;  // reading aids above the text, not part of it
    } else if (local == "t" && phonetic_ == 0) {
      // Rich text splits one string over several runs, each with its own t element; their texts
      // are joined in current_.
      inText_ = true;
    }
  }
  void endElement(std::string_view name) override {
    const auto local = localName(name);
    if (local == "si") {
      // Decoding waits for the complete string, because an escape could be split between two
      // pieces of text.
      if (current_ != nullptr) *current_ = decodeOoxmlText(*current_);
      current_ = nullptr;
      ++count_;
      // With 2 and 5 wanted, reading stops after the sixth item with count_ at 6. That is enough
      // for a caller that compares the wanted indices with the count.
      if (count_ > last_) done = true;  // the rest is not referenced
    } else if (local == "rPh") {
      --phonetic_;
    } else if (local == "t") {
      inText_ = false;
    }
  }
  void characters(std::string_view text) override {
    if (inText_ && current_ != nullptr) current_->append(text);
  }

 private:
  std::unordered_map<std::uint32_t, std::string>& wanted_;
  std::uint64_t& count_;
  std::uint64_t last_ = 0;
  std::string* current_ = nullptr;
  int phonetic_ = 0;
  bool inText_ = false;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of "_xHHHH_" at `at`, or -1.
long escapeAt(std::string_view text, std::size_t at) {
  // The length test comes first and makes the fixed offsets valid. "_x000A_" is seven characters
  // long and gives 10.
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return -1;
  }
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// Writes one to four bytes by size of the code: 0xE9 takes two, 0xC3 and 0xA9. Surrogates must be
// replaced or combined before the call, as decodeOoxmlText does.
void appendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

bool endsWith(std::string_view text, std::string_view suffix) {
  // The size test keeps the subtraction from wrapping when the suffix is longer than the text.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Source "xl/worksheets/sheet1.xml" with target "../drawings/drawing1.xml" gives
// "xl/drawings/drawing1.xml". A target with a leading '/' starts at the package root, and the
// result has no leading slash in either case.
std::string resolvePartName(std::string_view sourcePart, std::string_view target) {
  std::string joined;
  if (!target.empty() && target.front() == '/') {
    joined = std::string(target);
  } else {
    const auto slash = sourcePart.rfind('/');
    joined = slash == std::string_view::npos
                 ? std::string(target)
                 : std::string(sourcePart.substr(0, slash + 1)) + std::string(target);
  }
  // The segments are views into joined, which must stay unchanged until out is built.
  std::vector<std::string_view> segments;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const auto segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // A ".." at the root has nothing to remove and is dropped.
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string out;
  for (const auto segment : segments) {
    if (!out.empty()) out.push_back('/');
    out.append(segment);
  }
  return out;
}

std::string decodeOoxmlText(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const long unit = escapeAt(text, i);
    if (unit < 0) {
      out.push_back(text[i++]);
      continue;
    }
    // Decoded characters are not scanned again, so "_x005F_x000A_" yields the literal text
    // "_x000A_".
    i += 7;
    unsigned long code = static_cast<unsigned long>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = escapeAt(text, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Characters beyond 0xFFFF are written as two escapes: D83D and DE00 give 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + static_cast<unsigned long>(low - 0xDC00);
        i += 7;
      } else {
        // A high surrogate without its partner becomes the replacement character. i has not moved
        // past the next escape, which is then decoded by itself.
        code = 0xFFFD;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      code = 0xFFFD;
    }
    appendUtf8(out, code);
  }
  return out;
}

std::optional<std::string> readRelationships(ZipEntries& archive, std::string_view part,
                                             std::map<std::string, XlsxRelationship>& out) {
  const std::string rels = relsPartFor(part);
  if (!archive.has(rels)) return std::nullopt;
  RelationshipsHandler handler(part, out);
  return parseXmlEntry(archive, rels, handler);
}

std::optional<std::string> readWorkbookPart(ZipEntries& archive, std::string_view part,
                                            XlsxWorkbook& out) {
  // Unlike the other parts, the workbook part is required, so its absence is an error.
  if (!archive.has(part)) return std::string("The xlsx file is missing its workbook part.");
  WorkbookHandler handler(out);
  return parseXmlEntry(archive, part, handler);
}

std::optional<std::string> readStyles(ZipEntries& archive, std::string_view part,
                                      std::vector<ValueHint>& out) {
  if (!archive.has(part)) return std::nullopt;
  StylesHandler handler(out);
  return parseXmlEntry(archive, part, handler);
}

std::optional<std::string> readSharedStrings(ZipEntries& archive, std::string_view part,
                                             std::unordered_map<std::uint32_t, std::string>& wanted,
                                             std::uint64_t& count) {
  // Cleared before the early return, so that without a shared strings part the caller finds every
  // index out of range.
  count = 0;
  if (wanted.empty() || !archive.has(part)) return std::nullopt;
  SharedStringsHandler handler(wanted, count);
  return parseXmlEntry(archive, part, handler);
}

// "B7" gives row 6 and column 1. On failure row and col keep their former values, and a '$' is not
// accepted.
bool parseCellName(std::string_view name, std::uint64_t& row, std::uint64_t& col) {
  std::size_t i = 0;
  std::uint64_t column = 0;
  while (i < name.size() &&
         ((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z'))) {
    // Once the value is past the last column, further letters are skipped without being added. It
    // therefore stays out of range and cannot overflow, however long the name is; the row below
    // works the same way.
    if (column <= kLastImportCol + 1)
      column = column * 26 + static_cast<std::uint64_t>((name[i] | 0x20) - 'a' + 1);
    ++i;
  }
  if (i == 0 || i == name.size()) return false;
  std::uint64_t number = 0;
  for (std::size_t j = i; j < name.size(); ++j) {
    if (name[j] < '0' || name[j] > '9') return false;
    if (number <= kLastImportRow + 1)
      number = number * 10 + static_cast<std::uint64_t>(name[j] - '0');
  }
  // Rows count from 1, and a zero would wrap to a huge number in the subtraction.
  if (number == 0) return false;
  row = number - 1;
  col = column - 1;
  return true;
}

}  // namespace tavro::formats::detail
