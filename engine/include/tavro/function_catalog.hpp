#pragma once
// The function list the editor offers while a formula is typed: every built-in name with the
// names of its arguments. Built once, on first use.

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tavro/described.hpp"

namespace tavro {

struct FunctionArgument {
  std::string name;
  bool optional = false;
};

struct FunctionSignature {
  std::string name;  // upper case
  std::vector<FunctionArgument> arguments;
  // "…" stands after this many arguments (the group before it may repeat); -1 when nothing
  // repeats.
  int ellipsisAt = -1;
  std::string hint;  // e.g. "ROUND(number, num_digits)"
};

template <>
struct Described<FunctionArgument> {
  static constexpr auto fields = std::make_tuple(field("name", &FunctionArgument::name),
                                                 field("optional", &FunctionArgument::optional));
};

template <>
struct Described<FunctionSignature> {
  static constexpr auto fields = std::make_tuple(
      field("name", &FunctionSignature::name), field("arguments", &FunctionSignature::arguments),
      field("ellipsisAt", &FunctionSignature::ellipsisAt), field("hint", &FunctionSignature::hint));
};

// Every built-in function, sorted by name.
const std::vector<FunctionSignature>& functionCatalog();
// The entry of one name (upper case); null for a name the library does not know.
const FunctionSignature* findFunctionSignature(std::string_view upperName);

}  // namespace tavro
