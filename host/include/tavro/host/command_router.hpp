#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tavro/host/command_args.hpp"
#include "tavro/host/command_error.hpp"
#include "tavro/host/json.hpp"

namespace tavro::host {

class WorkerPool;

// One command's answer: a JSON result, or one error text.
struct CommandOutcome {
  Json value;
  std::optional<std::string> error;

  bool ok() const { return !error.has_value(); }
  static CommandOutcome success(Json result) { return {std::move(result), std::nullopt}; }
  static CommandOutcome failure(std::string text) { return {Json(), std::move(text)}; }
};

enum class Execution {
  kCommandThread,  // runs at once on the thread that dispatched it
  kWorker,         // runs on the pool; the reply is posted back to the command thread
};

using CommandHandler = std::function<Json(const CommandArgs&)>;
using CommandReply = std::function<void(CommandOutcome)>;
using MainThreadTask = std::function<void()>;
using PostToMainThread = std::function<void(MainThreadTask)>;

// Maps command names to handlers. A handler returns its JSON result or throws
// (CommandError for its own checks); every call ends in exactly one reply.
class CommandRouter {
 public:
  CommandRouter(WorkerPool& pool, PostToMainThread postToMain);

  void add(std::string name, Execution execution, CommandHandler handler);
  bool has(std::string_view name) const;

  // The page's message: {"command": name, "args": {...}}; missing or null args
  // count as no arguments.
  void dispatchMessage(const Json& message, CommandReply reply) const;
  void dispatch(std::string_view command, const Json& args, CommandReply reply) const;

 private:
  struct Entry {
    Execution execution;
    CommandHandler handler;
  };

  WorkerPool& pool_;
  PostToMainThread postToMain_;
  std::map<std::string, Entry, std::less<>> commands_;
};

// Runs a handler, turning anything it throws into the error text.
CommandOutcome runCommandHandler(std::string_view command, const CommandHandler& handler,
                                 const Json& args);

}  // namespace tavro::host
