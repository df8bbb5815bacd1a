#pragma once
// Calling another built-in function with arguments of one's own, for names that differ from a
// newer function only in their argument list. The callee runs without an interpreter, so it must
// be one that never calls a LAMBDA value (the distributions and tests are such).

#include <string_view>
#include <vector>

#include "tavro/functions.hpp"

namespace tavro {

inline Value callBuiltin(CallContext& call, std::string_view name, const std::vector<Value>& args) {
  const FunctionInfo* f = FunctionRegistry::instance().find(name);
  if (!f || !f->fn) return makeError(ErrorCode::Name);
  CallContext inner(name, args, call.context(), nullptr);
  return f->fn(inner);
}

// The call's own arguments, absent ones as blanks.
inline std::vector<Value> argumentsOf(CallContext& call) {
  return std::vector<Value>(call.args().begin(), call.args().end());
}

}  // namespace tavro
