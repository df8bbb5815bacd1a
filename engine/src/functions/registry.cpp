/*
 * Keeps the table of built-in functions by name: the constructor enters each known name with its
 * traits, add attaches an implementation, and find and names read the result.
 */
#include <algorithm>

#include "functions/families.hpp"
#include "tavro/functions.hpp"

namespace tavro {

void registerAllFamilies(FunctionRegistry& r);

FunctionRegistry::FunctionRegistry() {
  for (std::string_view name : builtinFunctionNames()) {
    FunctionInfo info;
    info.name = std::string(name);
    info.special = isSpecialForm(name);
    info.referencePreserving = isReferencePreserving(name);
    byName_.emplace(info.name, std::move(info));
  }
}

// The table is filled once, on first use, and is const afterwards.
const FunctionRegistry& FunctionRegistry::instance() {
  static const FunctionRegistry registry = [] {
    FunctionRegistry r;
    registerAllFamilies(r);
    return r;
  }();
  return registry;
}

// An existing entry keeps its traits; a repeated add replaces fn and flags.
void FunctionRegistry::add(std::string_view name, BuiltinFunction fn, uint32_t flags) {
  auto [it, inserted] = byName_.try_emplace(std::string(name));
  FunctionInfo& info = it->second;
  if (inserted) info.name = std::string(name);
  info.fn = fn;
  info.flags = flags;
}

// The lookup is exact, so callers must pass the name in upper case.
const FunctionInfo* FunctionRegistry::find(std::string_view upperName) const {
  auto it = byName_.find(std::string(upperName));
  return it == byName_.end() ? nullptr : &it->second;
}

std::vector<std::string_view> FunctionRegistry::names() const {
  std::vector<std::string_view> out;
  out.reserve(byName_.size());
  for (const auto& [name, info] : byName_) out.push_back(info.name);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tavro
