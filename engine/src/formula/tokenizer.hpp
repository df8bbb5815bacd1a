#pragma once
// Splits formula text (after the "=") into tokens.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "tavro/value.hpp"

namespace tavro {

enum class Tok : uint8_t {
  Eof,
  String,
  Number,
  Ident,
  Ref,
  Structured,
  Op,
  LParen,
  RParen,
  Comma,
  Colon,
  Invalid,
  Area,      // whole columns (A:C) or whole rows (2:5)
  ErrorLit,  // an error literal such as #N/A
  LBrace,
  RBrace,
  Semicolon
};

struct Token {
  Tok kind = Tok::Eof;
  size_t begin = 0;  // offsets in the source text
  size_t end = 0;
  std::string text;  // the token's value (see the token table)
  double number = 0;
  CellPoint cell;                            // Ref; Area: the first end
  CellPoint cellEnd;                         // Area: the second end
  uint8_t whole = 0;                         // Area: kWholeColumns or kWholeRows
  std::shared_ptr<const std::string> sheet;  // Ref: qualifier, null when unqualified
  std::string tableName, spec;               // Structured
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view src) : src_(src) {}
  Token next();
  // The same, refilling a token in place.
  void next(Token& t);
  size_t position() const { return pos_; }
  void seek(size_t pos) { pos_ = pos; }
  std::string_view source() const { return src_; }

 private:
  bool matchRefAt(size_t at, size_t& endOut, CellPoint& cell) const;
  bool matchQualifiedRef(Token& t);
  // Whole columns ($A:$C) or whole rows (2:$5) at `at`.
  bool matchAreaAt(size_t at, size_t& endOut, Token& t) const;
  bool mayBeArea(size_t at) const;
  bool matchErrorLiteral(Token& t);
  bool matchStructured(Token& t);
  size_t nameEnd(size_t at) const;  // end of letter/_ then letters, digits, _ or .

  std::string_view src_;
  size_t pos_ = 0;
};

bool isBlankChar(char c);

}  // namespace tavro
