// Functions the evaluator's own rules need.
#include "functions/families.hpp"

namespace tavro {

namespace {

Value isOmittedFn(CallContext& call) { return call.count() == 1 && isOmitted(call.arg(0)); }

}  // namespace

void registerCoreFunctions(FunctionRegistry& r) { r.add("ISOMITTED", isOmittedFn, kReceivesOmitted); }

}  // namespace tavro
