// Family: mathematics and trigonometry. Placeholder until the family lands; its names are already known to the
// registry and give "#NAME?" until they are added here.
#include "functions/families.hpp"

namespace tavro {

void registerMathFunctions(FunctionRegistry& /*r*/) {}

}  // namespace tavro
