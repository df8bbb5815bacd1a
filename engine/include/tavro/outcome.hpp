// The answer of an operation that may refuse: a value, or the reason it was refused (a text the
// editor shows). Operations never throw for bad input.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tavro {

template <class T>
struct Outcome {
  std::optional<T> value;
  std::string refusal;

  static Outcome done(T v) { return Outcome{std::move(v), {}}; }
  static Outcome refused(std::string why) { return Outcome{std::nullopt, std::move(why)}; }
  [[nodiscard]] bool ok() const { return value.has_value(); }
};

}  // namespace tavro
