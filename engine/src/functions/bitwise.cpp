// Family: bitwise operations on whole numbers below 2^48.
#include <cmath>
#include <cstdint>

#include "functions/families.hpp"

namespace tavro {

namespace {

constexpr double kBitLimit = 281474976710656.0;  // 2^48

Value numError() {
  return makeError(ErrorCode::Num);
}

// A bit-operation operand: a whole number from 0 to 2^48 - 1.
std::optional<Value> readOperand(CallContext& call, size_t i, uint64_t& out) {
  NumberOrError n = call.number(i);
  if (!n.ok()) return *n.error;
  if (!(n.number >= 0 && n.number < kBitLimit) || n.number != std::floor(n.number))
    return numError();
  out = uint64_t(n.number);
  return std::nullopt;
}

template <int op>
Value bitLogic(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  uint64_t a = 0, b = 0;
  if (auto e = readOperand(call, 0, a)) return *e;
  if (auto e = readOperand(call, 1, b)) return *e;
  uint64_t r = op == 0 ? (a & b) : op == 1 ? (a | b) : (a ^ b);
  return double(r);
}

// BITLSHIFT (number, shift) and BITRSHIFT; a negative shift goes the other way. The shift is
// truncated and at most 53 places either way; the result must stay below 2^48.
template <bool left>
Value bitShift(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  uint64_t a = 0;
  if (auto e = readOperand(call, 0, a)) return *e;
  NumberOrError s = call.number(1);
  if (!s.ok()) return *s.error;
  double shift = std::trunc(s.number);
  if (!(std::fabs(shift) <= 53)) return numError();
  if (!left) shift = -shift;
  double r =
      shift >= 0 ? double(a) * std::pow(2.0, shift) : std::floor(double(a) / std::pow(2.0, -shift));
  if (r >= kBitLimit) return numError();
  return r;
}

}  // namespace

void registerBitwiseFunctions(FunctionRegistry& r) {
  r.add("BITAND", bitLogic<0>);
  r.add("BITOR", bitLogic<1>);
  r.add("BITXOR", bitLogic<2>);
  r.add("BITLSHIFT", bitShift<true>);
  r.add("BITRSHIFT", bitShift<false>);
}

}  // namespace tavro
