// One call shape for the core's operations across the boundary. An operation is written once as
// a typed C++ function and registered by name in one line:
//
//   Outcome<SortResult> sortRange(model::WorkbookModel&, calc::CalculationEngine&, const
//   SortSpec&); TAVRO_COMMAND(sortRange, tavro::ranges::sortRange);
//
// and once as a TypeScript type (editor/src/engine/core-commands.ts). The bindings hand a name
// and JSON arguments to `runCommand`, which decodes the described argument record, runs the
// operation and answers one JSON text with the result and the model's change set.
//
// Accepted shapes: R f(Model&, const A&), R f(Model&, Engine&, const A&) and the same with
// `const Model&` for reads; R is Outcome<X> (refusal text), bool (false refuses) or a record.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tavro/boundary/json_codec.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::boundary {

struct CommandTarget {
  model::WorkbookModel* model = nullptr;
  calc::CalculationEngine* engine = nullptr;  // optional; operations that need it refuse without
};

struct CommandReply {
  bool ok = false;
  model::JsonValue result;
  std::string error;
};

using CommandRun = CommandReply (*)(CommandTarget&, const model::JsonValue& args);

inline constexpr std::string_view kUnknownCommand = "Unknown operation.";
inline constexpr std::string_view kNeedsEngine = "This operation needs a calculation engine.";
inline constexpr std::string_view kRefused = "The operation was refused.";

bool registerCommand(std::string_view name, CommandRun run);
[[nodiscard]] CommandRun findCommand(std::string_view name);
[[nodiscard]] std::vector<std::string> commandNames();

// Runs a command and answers JSON text: {"ok":true,"result":…,"revision":n,"changes":{…}} or
// {"ok":false,"error":"…"}. Arguments that are not JSON, or do not fit the record, are refused
// with a text naming the field.
std::string runCommand(CommandTarget& target, std::string_view name, std::string_view argsJson);
// The same, with parsed arguments (native callers and tests).
CommandReply runCommandValue(CommandTarget& target, std::string_view name,
                             const model::JsonValue& args, model::ChangeSet* changes = nullptr);

namespace detail {

template <class R>
CommandReply replyOf(R&& r) {
  using T = std::decay_t<R>;
  CommandReply reply;
  if constexpr (std::is_same_v<T, bool>) {
    reply.ok = r;
    reply.result = model::JsonValue(r);
    if (!r) reply.error = std::string(kRefused);
  } else if constexpr (requires {
                         r.value;
                         r.refusal;
                       }) {
    reply.ok = r.value.has_value();
    if (reply.ok)
      reply.result = toJson(*r.value);
    else
      reply.error = r.refusal.empty() ? std::string(kRefused) : r.refusal;
  } else {
    reply.ok = true;
    reply.result = toJson(r);
  }
  return reply;
}

template <class F>
struct CommandShape;

template <class R, class M, class A>
struct CommandShape<R (*)(M&, const A&)> {
  using Args = A;
  static constexpr bool kNeedsEngine = false;
};

template <class R, class M, class A>
struct CommandShape<R (*)(M&, calc::CalculationEngine&, const A&)> {
  using Args = A;
  static constexpr bool kNeedsEngine = true;
};

}  // namespace detail

template <auto Fn>
CommandReply typedCommand(CommandTarget& target, const model::JsonValue& args) {
  using Shape = detail::CommandShape<decltype(Fn)>;
  typename Shape::Args decoded{};
  DecodeError error;
  if (!fromJson(args.isNull() ? model::JsonValue(model::JsonObject{}) : args, decoded, error, ""))
    return CommandReply{false, {}, error.text()};
  if constexpr (Shape::kNeedsEngine) {
    if (target.engine == nullptr) return CommandReply{false, {}, std::string(kNeedsEngine)};
    return detail::replyOf(Fn(*target.model, *target.engine, decoded));
  } else {
    return detail::replyOf(Fn(*target.model, decoded));
  }
}

}  // namespace tavro::boundary

#define TAVRO_COMMAND_JOIN2(a, b) a##b
#define TAVRO_COMMAND_JOIN(a, b) TAVRO_COMMAND_JOIN2(a, b)
// Registers a typed operation under a name (an identifier, as TypeScript spells it).
#define TAVRO_COMMAND(name, fn)                                               \
  [[maybe_unused]] static const bool TAVRO_COMMAND_JOIN(kRegistered_, name) = \
      ::tavro::boundary::registerCommand(#name, &::tavro::boundary::typedCommand<&fn>)
