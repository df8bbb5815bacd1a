// A cell of the engine as one integer: sheet number, row and column.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace tavro::calc {

using Key = std::uint64_t;

inline Key makeKey(std::uint32_t sid, int row, int col) {
  return (Key{sid} << 34) | (Key(std::uint32_t(row)) << 14) | Key(std::uint32_t(col));
}
inline std::uint32_t keySheet(Key k) {
  return std::uint32_t(k >> 34);
}
inline int keyRow(Key k) {
  return int((k >> 14) & 0xFFFFFu);
}
inline int keyCol(Key k) {
  return int(k & 0x3FFFu);
}

// Keys hash to themselves folded to the word size: natively the identity, whose order keeps
// neighbouring cells in neighbouring buckets; the standard hash of a 64-bit integer is a
// byte-wise mix in 32-bit WebAssembly, where it dominated recalculation.
struct KeyHash {
  std::size_t operator()(Key k) const noexcept { return std::size_t(k ^ (k >> 32)); }
};
template <class V>
using KeyMap = std::unordered_map<Key, V, KeyHash>;

}  // namespace tavro::calc
