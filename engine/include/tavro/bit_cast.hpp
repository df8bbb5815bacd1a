#pragma once
// std::bit_cast is missing from the WebAssembly toolchain's libc++; both compilers have the builtin.

#include <type_traits>

namespace tavro {

template <typename To, typename From>
  requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
           std::is_trivially_copyable_v<From>)
constexpr To bitCast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace tavro
