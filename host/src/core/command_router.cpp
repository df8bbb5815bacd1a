#include "tavro/host/command_router.hpp"

#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "tavro/host/worker_pool.hpp"

namespace tavro::host {

namespace {

const Json& emptyArgs() {
  // Static, so the reference that dispatchMessage picks stays valid throughout the dispatch.
  static const Json empty = Json::object();
  return empty;
}

// One call of a worker command. It owns copies of everything it touches, so it
// may outlive the router. The reply travels back inside the posted task and is
// never run or released on the worker.
struct WorkerCall {
  std::string name;
  CommandHandler handler;
  Json args;
  CommandReply reply;
  PostToMainThread post;

  // Moves the reply out of the call, so it may run only once.
  void run() {
    CommandOutcome outcome = runCommandHandler(name, handler, args);
    post([answer = std::move(reply), outcome = std::move(outcome)]() mutable {
      answer(std::move(outcome));
    });
  }
};

}  // namespace

CommandOutcome runCommandHandler(std::string_view command, const CommandHandler& handler,
                                 const Json& args) {
  try {
    const CommandArgs view(command, args);
    return CommandOutcome::success(handler(view));
  } catch (const std::bad_alloc&) {
    // An import or write that needs more memory than the machine gives: an answer, not an abort.
    return CommandOutcome::failure("There is not enough memory to finish this command.");
  } catch (const std::exception& error) {
    return CommandOutcome::failure(error.what());
  } catch (...) {
    std::string text = "command `";
    text.append(command).append("` failed with an unknown error");
    return CommandOutcome::failure(std::move(text));
  }
}

CommandRouter::CommandRouter(WorkerPool& pool, PostToMainThread postToMain)
    : pool_(pool), postToMain_(std::move(postToMain)) {}

void CommandRouter::add(std::string name, Execution execution, CommandHandler handler) {
  // Adding a name again replaces its earlier handler.
  commands_.insert_or_assign(std::move(name), Entry{execution, std::move(handler)});
}

bool CommandRouter::has(std::string_view name) const {
  return commands_.find(name) != commands_.end();
}

void CommandRouter::dispatchMessage(const Json& message, CommandReply reply) const {
  const Json* command = findMember(message, "command");
  if (command == nullptr || !command->is_string()) {
    reply(CommandOutcome::failure(
        "invalid message: expected an object with a text `command` and an object `args`"));
    return;
  }
  const Json* args = findMember(message, "args");
  // Missing and null args both become an empty object, so a command without arguments may omit
  // them.
  const Json& argsValue = (args == nullptr || args->is_null()) ? emptyArgs() : *args;
  dispatch(command->get_ref<const std::string&>(), argsValue, std::move(reply));
}

void CommandRouter::dispatch(std::string_view command, const Json& args, CommandReply reply) const {
  const auto found = commands_.find(command);
  if (found == commands_.end()) {
    std::string text = "unknown command `";
    text.append(command).append("`");
    reply(CommandOutcome::failure(std::move(text)));
    return;
  }
  // findMember treats a non-object as having no members, so without this check an array passed as
  // args would be reported as a missing key.
  if (!args.is_object()) {
    std::string text = "invalid args for command `";
    text.append(command).append("`: expected an object of named arguments, got ");
    text.append(describeJsonType(args));
    reply(CommandOutcome::failure(std::move(text)));
    return;
  }

  const Entry& entry = found->second;
  if (entry.execution == Execution::kCommandThread) {
    // The reply is called before dispatch returns.
    reply(runCommandHandler(command, entry.handler, args));
    return;
  }

  // Shared between the queued task and this function, because the reply has been moved into the
  // call and is needed here again if the pool refuses the task.
  auto call = std::make_shared<WorkerCall>(
      WorkerCall{std::string(command), entry.handler, args, std::move(reply), postToMain_});
  if (!pool_.submit([call] { call->run(); })) {
    // Not queued: the reply is still ours, on the dispatching thread.
    std::string text = "command `";
    text.append(command).append("` was not run: the program is shutting down");
    call->reply(CommandOutcome::failure(std::move(text)));
  }
}

}  // namespace tavro::host
