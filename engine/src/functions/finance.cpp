// Family: financial functions. Placeholder until the family lands; its names are already known to the
// registry and give "#NAME?" until they are added here.
#include "functions/families.hpp"

namespace tavro {

void registerFinanceFunctions(FunctionRegistry& /*r*/) {}

}  // namespace tavro
