// Family: dynamic-array functions. Placeholder until the family lands; its names are already known to the
// registry and give "#NAME?" until they are added here.
#include "functions/families.hpp"

namespace tavro {

void registerDynamicArrayFunctions(FunctionRegistry& /*r*/) {}

}  // namespace tavro
