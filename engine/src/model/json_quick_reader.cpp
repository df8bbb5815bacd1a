// The library's reader spends most of a large document's load in its lexer and in building a
// tree for every cell. This one reads bytes in place and hands plain cells to the sink as
// fields. Its rules are the library's: strict RFC 8259 grammar, well-formed UTF-8, no control
// characters in strings, paired surrogates, finite numbers, integers (even "-0") read as their
// exact value rounded once, fractions as strtod reads them.
#include "model/json_quick_reader.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavro/text_case.hpp"

namespace tavro::model::detail {

namespace {

// Powers of ten that doubles hold exactly: a decimal of at most 15 significant digits scaled by
// one of them is rounded once, which is what strtod gives.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no hex digit, which readHex4 tests for.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads without recursion: value() only opens a container, and run() reads its contents while
// open_ remembers what is open. Deep nesting thus grows a vector, not the call stack. A false from
// a step or from the builder ends the whole read.
class Reader {
 public:
  // Only pointers and references are kept, so the text, the builder and the sink must outlive the
  // reader. The sink may be null.
  Reader(std::string_view text, TreeBuilder& builder, const CellStreamSink* sink)
      : p_(text.data()), end_(text.data() + text.size()), b_(builder), sink_(sink) {}

  bool run() {
    // A byte-order mark is the library's to read.
    if (p_ == end_ || static_cast<unsigned char>(*p_) == 0xEF) return false;
    skipSpace();
    // A scalar at the top leaves open_ empty, and the loop below is skipped.
    if (!value()) return false;
    // Each turn either closes the innermost container or reads one element of it.
    while (!open_.empty()) {
      skipSpace();
      if (p_ == end_) return false;
      const bool inObject = open_.back();
      const char c = *p_;
      // A closing bracket is looked for before a comma is taken, so "[]" closes here. In "[1,]"
      // the comma is taken first, and value() then refuses the bracket.
      if (c == (inObject ? '}' : ']')) {
        ++p_;
        open_.pop_back();
        // The container just closed was itself an element of its parent, so the parent now needs a
        // comma or its end.
        first_ = false;
        if (!(inObject ? b_.endObject() : b_.endArray())) return false;
        continue;
      }
      if (!first_) {
        if (c != ',') return false;
        ++p_;
        skipSpace();
      }
      // Must come before the call: value() sets the flag again when the element opens a container,
      // and clearing it afterwards would demand a comma before that container's first element.
      first_ = false;
      if (inObject ? !member() : !value()) return false;
    }
    skipSpace();
    return p_ == end_;
  }

 private:
  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  static void skipSpace(const char*& q, const char* end) {
    while (q != end && (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t')) ++q;
  }

  // The length is compared first, so the view never reaches past the end. In "truex" the word
  // matches, and run() refuses the "x" that follows.
  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }

  bool member() {
    if (p_ == end_ || *p_ != '"') return false;
    std::string_view k;
    if (!readString(p_, end_, key_, k)) return false;
    // The builder gets a string of its own, since the view may point into the document, which must
    // not be changed.
    std::string key(k);
    if (!b_.key(key)) return false;
    skipSpace();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    skipSpace();
    return value();
  }

  bool value() {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        ++p_;
        open_.push_back(true);
        first_ = true;
        return b_.startObject();
      case '[':
        if (sink_ && sink_->cell) {
          // When the triple is not plain, p_ still stands on the bracket and the array is opened
          // in the usual way below.
          if (auto sheet = b_.cellListSheet(); sheet && plainTriple(*sheet)) return true;
        }
        ++p_;
        open_.push_back(false);
        first_ = true;
        return b_.startArray();
      case '"': {
        std::string_view s;
        if (!readString(p_, end_, text_, s)) return false;
        std::string owned(s);
        return b_.string(owned);
      }
      case 't': return literal("true") && b_.boolean(true);
      case 'f': return literal("false") && b_.boolean(false);
      case 'n': return literal("null") && b_.null();
      // Whatever starts no other value ends here, stray brackets and commas included; readNumber
      // refuses them.
      default: {
        double d = 0;
        if (!readNumber(p_, end_, d)) return false;
        return b_.number(d);
      }
    }
  }

  // [row, col, {"v": scalar, "f": text}] handed to the sink as fields; false, having read
  // nothing, for any other shape (the general path then reads it, faults included).
  bool plainTriple(std::size_t sheet) {
    // Reads ahead with its own pointer; p_ moves only once the whole triple has been accepted,
    // which is what makes falling back possible.
    const char* q = p_ + 1;
    StreamedCell cell;
    skipSpace(q, end_);
    // Row and column are read as plain numbers. A negative or fractional one is not refused here
    // but reaches the sink as it stands.
    if (!readNumber(q, end_, cell.row)) return false;
    skipSpace(q, end_);
    if (q == end_ || *q != ',') return false;
    ++q;
    skipSpace(q, end_);
    if (!readNumber(q, end_, cell.col)) return false;
    skipSpace(q, end_);
    if (q == end_ || *q != ',') return false;
    ++q;
    skipSpace(q, end_);
    if (q == end_ || *q != '{') return false;
    ++q;
    bool sawValue = false;
    for (int members = 0;; ++members) {
      skipSpace(q, end_);
      // Requiring a quote refuses an empty object and a trailing comma, and the count refuses a
      // third member.
      if (q == end_ || *q != '"' || members == 2) return false;
      std::string_view key;
      if (!readString(q, end_, key_, key)) return false;
      skipSpace(q, end_);
      if (q == end_ || *q != ':') return false;
      ++q;
      skipSpace(q, end_);
      if (q == end_) return false;
      // A second "v" fails this test and the next one, so repeated members are left to the general
      // path.
      if (key == "v" && !sawValue) {
        sawValue = true;
        const char c = *q;
        if (c == '"') {
          if (!readString(q, end_, text_, cell.text)) return false;
          cell.kind = StreamedCell::Kind::Text;
        } else if (c == 't' || c == 'f' || c == 'n') {
          const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
          if (static_cast<std::size_t>(end_ - q) < word.size() ||
              std::string_view(q, word.size()) != word)
            return false;
          q += word.size();
          cell.kind = c == 't'   ? StreamedCell::Kind::True
                      : c == 'f' ? StreamedCell::Kind::False
                                 : StreamedCell::Kind::Null;
        } else {
          if (!readNumber(q, end_, cell.number)) return false;
          cell.kind = StreamedCell::Kind::Number;
        }
      } else if (key == "f" && !cell.hasFormula && *q == '"') {
        if (!readString(q, end_, formula_, cell.formula)) return false;
        cell.hasFormula = true;
        // Keeps the order of the members: {"f":"A1","v":2} gives true, the reverse order false. It
        // is also true when there is no "v".
        cell.formulaFirst = !sawValue;
      } else {
        return false;
      }
      skipSpace(q, end_);
      if (q == end_) return false;
      if (*q == '}') break;
      if (*q != ',') return false;
      ++q;
    }
    ++q;
    skipSpace(q, end_);
    if (q == end_ || *q != ']') return false;
    // The triple is consumed before the sink sees it. The cell's text and formula may view the
    // reader's buffers, which later reads overwrite, so they hold only during the call.
    p_ = q + 1;
    sink_->cell(sheet, cell);
    return true;
  }

  // A string at `q` (on its opening quote). `out` views the document when the string has no
  // escapes, else `buf`.
  static bool readString(const char*& q, const char* end, std::string& buf, std::string_view& out) {
    // The first loop only scans, so plain ASCII text costs no copy.
    const char* s = ++q;
    while (q != end) {
      const auto c = static_cast<unsigned char>(*q);
      if (c == '"') {
        out = std::string_view(s, static_cast<std::size_t>(q - s));
        ++q;
        return true;
      }
      // Bytes outside ASCII also leave the scan, so such text ends up in `buf` even without
      // escapes.
      if (c == '\\' || c >= 0x80 || c < 0x20) break;
      ++q;
    }
    // Keeps what was scanned so far; the second loop goes on from the same place.
    buf.assign(s, static_cast<std::size_t>(q - s));
    while (q != end) {
      const auto c = static_cast<unsigned char>(*q);
      if (c == '"') {
        ++q;
        out = buf;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++q == end) return false;
        switch (*q++) {
          case '"': buf += '"'; break;
          case '\\': buf += '\\'; break;
          case '/': buf += '/'; break;
          case 'b': buf += '\b'; break;
          case 'f': buf += '\f'; break;
          case 'n': buf += '\n'; break;
          case 'r': buf += '\r'; break;
          case 't': buf += '\t'; break;
          case 'u': {
            std::uint32_t cp = 0;
            if (!readHex4(q, end, cp)) return false;
            // A low surrogate is valid only right after a high one, which the next branch consumes
            // together with it.
            if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              std::uint32_t low = 0;
              if (end - q < 2 || q[0] != '\\' || q[1] != 'u') return false;
              q += 2;
              if (!readHex4(q, end, low) || low < 0xDC00 || low > 0xDFFF) return false;
              // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(buf, static_cast<char32_t>(cp));
            break;
          }
          default: return false;
        }
        continue;
      }
      if (c < 0x80) {
        buf += static_cast<char>(c);
        ++q;
        continue;
      }
      const int length = utf8Length(q, end);
      if (length == 0) return false;
      buf.append(q, static_cast<std::size_t>(length));
      q += length;
    }
    // The text ended before the closing quote.
    return false;
  }

  // Moves `q` past the digits only when all four are valid.
  static bool readHex4(const char*& q, const char* end, std::uint32_t& cp) {
    if (end - q < 4) return false;
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hexValue(q[i]);
      if (h < 0) return false;
      cp = (cp << 4) | static_cast<std::uint32_t>(h);
    }
    q += 4;
    return true;
  }

  // Bytes of the well-formed UTF-8 sequence at `q` (RFC 3629), or 0.
  static int utf8Length(const char* q, const char* end) {
    const auto at = [&](int i) { return static_cast<unsigned char>(q[i]); };
    // Checks the bound before reading, and the && chains stop at the first failure, so a sequence
    // cut off by the end gives 0 without reading beyond it.
    const auto cont = [&](int i, unsigned lo = 0x80, unsigned hi = 0xBF) {
      return q + i < end && at(i) >= lo && at(i) <= hi;
    };
    const unsigned c = at(0);
    // The narrowed ranges refuse overlong forms (after E0 and F0), surrogates (after ED) and
    // values above 10FFFF (after F4). Lead bytes C0, C1 and F5 upwards match no case.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
  }

  // A number at `q`: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  static bool readNumber(const char*& q, const char* end, double& out) {
    // Gathers digits in an integer and the decimal point in `scale`, so the value is mantissa ×
    // 10^scale. 12.5e3 gives 125 and -1 + 3 = 2, hence 12500.
    const char* start = q;
    const bool negative = q != end && *q == '-';
    if (negative) ++q;
    if (q == end || !isDigit(*q)) return false;
    std::uint64_t mantissa = 0;
    int digits = 0;  // significant digits gathered in `mantissa`
    int dropped = 0;  // integer digits beyond those
    bool inexact = false;
    // A leading zero stands alone: of "012" only the 0 is read, and the caller refuses the 1 as it
    // finds no comma, bracket or end.
    if (*q == '0') {
      ++q;
    } else {
      for (; q != end && isDigit(*q); ++q) {
        // Nineteen digits always fit in 64 unsigned bits; a twentieth might not.
        if (digits < 19) {
          mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
          ++digits;
        } else {
          ++dropped;
          inexact = true;
        }
      }
    }
    bool integer = true;
    int scale = dropped;
    if (q != end && *q == '.') {
      integer = false;
      ++q;
      if (q == end || !isDigit(*q)) return false;
      for (; q != end && isDigit(*q); ++q) {
        // Zeros before the first significant digit only shift the scale, so they use up none of
        // the nineteen: 0.005 gives mantissa 5 and scale -3.
        if (digits == 0 && *q == '0') {
          --scale;
        } else if (digits < 19) {
          mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
          ++digits;
          --scale;
        } else {
          inexact = true;
        }
      }
    }
    if (q != end && (*q == 'e' || *q == 'E')) {
      integer = false;
      ++q;
      bool expNegative = false;
      if (q != end && (*q == '+' || *q == '-')) expNegative = *q++ == '-';
      if (q == end || !isDigit(*q)) return false;
      // Growth stops once the value reaches 100000, so it cannot exceed 999999 or overflow, while
      // still being far outside the exact powers.
      int exponent = 0;
      for (; q != end && isDigit(*q); ++q)
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      scale += expNegative ? -exponent : exponent;
    }
    if (integer && !inexact) {
      // The library reads integers as 64-bit integers: "-0" is zero, not negative zero.
      const double magnitude = static_cast<double>(mantissa);
      out = mantissa == 0 ? 0.0 : negative ? -magnitude : magnitude;
      return true;
    }
    // Below 2^53 the mantissa is exact as a double, and so are the powers up to 1e22, so the
    // single division or multiplication is the only rounding.
    if (!inexact && mantissa < (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
      double v = static_cast<double>(mantissa);
      v = scale < 0 ? v / kExactPowers[-scale] : v * kExactPowers[scale];
      // Unlike the integer "-0", "-0.0" keeps its sign here.
      out = negative ? -v : v;
      return true;
    }
    // Long or far-scaled numbers: strtod, as the library reads them; past the double range it
    // refuses the text, and so does this reader.
    const std::string token(start, static_cast<std::size_t>(q - start));
    // strtod needs a terminated string, which the document view does not promise, hence the copy.
    // Numbers too small for a double come back as zero or nearly so and are accepted.
    const double v = std::strtod(token.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
  }

  const char* p_;
  const char* end_;
  TreeBuilder& b_;
  const CellStreamSink* sink_;
  std::vector<bool> open_;  // true for an object
  // True while the innermost container has no element yet. One flag serves all levels, because a
  // parent always has an element once a child closes.
  bool first_ = false;
  // Separate buffers, because a triple's key, text and formula are in use at the same time:
  // reading "f" must not overwrite the text of "v".
  std::string key_, text_, formula_;
};

}  // namespace

// After a success the caller takes the value from the builder. After a refusal it needs a fresh
// builder, as parseJson does by letting the first one go out of scope.
bool readQuick(std::string_view text, TreeBuilder& builder, const CellStreamSink* sink) {
  Reader reader(text, builder, sink);
  return reader.run();
}

}  // namespace tavro::model::detail
