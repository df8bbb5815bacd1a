// The function list with argument names, for the editor's formula autocomplete.
#include "tavro/boundary/command_table.hpp"
#include "tavro/function_catalog.hpp"

namespace tavro {

struct FunctionList {
  std::vector<FunctionSignature> functions;
};

template <>
struct Described<FunctionList> {
  static constexpr auto fields = std::make_tuple(field("functions", &FunctionList::functions));
};

namespace {

FunctionList functionList(const model::WorkbookModel&, const NoArgs&) {
  return FunctionList{functionCatalog()};
}

}  // namespace

}  // namespace tavro

TAVRO_COMMAND(functionList, tavro::functionList);
