/*
 * Checks the router's promises to the page: each call gets one answer, errors arrive as text, and
 * worker commands reply only through the posted task. The fixture joins a real two-thread pool to
 * a hand-driven queue, so a test decides when a worker's reply runs and on which thread.
 * Command-thread cases go through call() and errorOf(); worker cases dispatch a message and then
 * run the queue with runNext(). The last two tests cover the JSON text functions on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tavro/host/command_router.hpp"
#include "tavro/host/worker_pool.hpp"

namespace tavro::host {
namespace {

// Stands in for the GLib main loop: posted tasks wait until the test runs them.
class MainQueue {
 public:
  // The returned function keeps `this`, so the queue must outlive each copy of it, including those
  // held by calls still on a worker.
  PostToMainThread poster() {
    return [this](MainThreadTask task) {
      {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      // Signalled after the lock is released, so the woken thread does not run straight into a
      // held mutex.
      ready_.notify_all();
    };
  }

  // Runs one posted task; false when none arrived in time.
  bool runNext() {
    std::unique_lock lock(mutex_);
    // The predicate also covers a task posted before the wait began. The ten seconds turn a lost
    // reply into a failed test instead of a hang.
    if (!ready_.wait_for(lock, std::chrono::seconds(10), [this] { return !tasks_.empty(); })) {
      return false;
    }
    MainThreadTask task = std::move(tasks_.front());
    tasks_.pop_front();
    // Unlocked before the task runs: a task that posts again would otherwise lock the same
    // non-recursive mutex twice.
    lock.unlock();
    task();
    return true;
  }

  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<MainThreadTask> tasks_;
};

class CommandRouterTest : public ::testing::Test {
 protected:
  CommandRouterTest() : router_(pool_, main_.poster()) {
    router_.add("set_state", Execution::kCommandThread, [](const CommandArgs& args) -> Json {
      // A braced list is evaluated left to right, so `dirty` is checked before `title`; with both
      // missing, the error names `dirty`.
      return {{"dirty", args.boolean("dirty")}, {"title", args.text("title")}};
    });
    router_.add("maybe", Execution::kCommandThread, [](const CommandArgs& args) -> Json {
      // A missing key and an explicit null both end as null in the result, which lets one expected
      // value serve for both.
      const auto token = args.optionalText("token");
      const auto data = args.optionalObject("data");
      return {{"token", token ? Json(*token) : Json(nullptr)},
              {"data", data ? *data : Json(nullptr)}};
    });
    router_.add("nothing", Execution::kCommandThread,
                [](const CommandArgs&) -> Json { return nullptr; });
    router_.add("greedy", Execution::kCommandThread,
                [](const CommandArgs&) -> Json { throw std::bad_alloc(); });
  }

  // A command-thread call answers before dispatch returns.
  CommandOutcome call(const Json& message) {
    // The reply writes to this local, so call() suits only commands answered during dispatch. A
    // queued worker command would leave it empty here and write to it after it is gone.
    std::optional<CommandOutcome> answer;
    router_.dispatchMessage(message, [&answer](CommandOutcome outcome) { answer = outcome; });
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(CommandOutcome::failure("no reply"));
  }

  // The marker stands in for a missing error, so an unexpected success shows up as a readable
  // mismatch.
  std::string errorOf(const Json& message) { return call(message).error.value_or("(succeeded)"); }

  MainQueue main_;  // declared first: workers may still touch it until the pool has joined
  WorkerPool pool_{2};
  // Destroyed first, possibly while workers still run. That works because each WorkerCall owns
  // copies of its handler, arguments and poster.
  CommandRouter router_;
};

TEST_F(CommandRouterTest, ReturnsTheHandlersResult) {
  const auto outcome =
      call({{"command", "set_state"}, {"args", {{"dirty", true}, {"title", "A"}}}});
  // The streamed text is evaluated only when the check fails, so the empty error of a success is
  // not dereferenced.
  ASSERT_TRUE(outcome.ok()) << *outcome.error;
  EXPECT_EQ(outcome.value, (Json{{"dirty", true}, {"title", "A"}}));
}

// bad_alloc derives from std::exception, so its catch has to stand first in runCommandHandler();
// behind the general one, the answer would be the library's what() text.
TEST_F(CommandRouterTest, AllocationFailureIsAnsweredWithAMessage) {
  EXPECT_EQ(errorOf({{"command", "greedy"}}), "There is not enough memory to finish this command.");
}

// Absent and null `args` are both replaced by the shared empty object in dispatchMessage(), while
// the third message passes its own empty object through.
TEST_F(CommandRouterTest, MissingOrNullArgsMeanNoArguments) {
  for (const Json& message :
       {Json{{"command", "nothing"}}, Json{{"command", "nothing"}, {"args", nullptr}},
        Json{{"command", "nothing"}, {"args", Json::object()}}}) {
    const auto outcome = call(message);
    ASSERT_TRUE(outcome.ok()) << message.dump() << ": " << *outcome.error;
    EXPECT_TRUE(outcome.value.is_null());
  }
}

// The cases follow the order of the checks: the shape of the message, then the command name, then
// the type of `args`. An unknown command is therefore reported as such whatever its arguments are.
TEST_F(CommandRouterTest, RefusesMalformedMessagesAndUnknownCommands) {
  const std::string envelope =
      "invalid message: expected an object with a text `command` and an object `args`";
  const struct {
    Json message;
    std::string error;
  } cases[] = {
      {Json(nullptr), envelope},
      {Json("set_state"), envelope},
      {Json{{"args", Json::object()}}, envelope},
      {Json{{"command", 7}}, envelope},
      {Json{{"command", "pick_everything"}}, "unknown command `pick_everything`"},
      {Json{{"command", "nothing"}, {"args", Json::array({1, 2})}},
       "invalid args for command `nothing`: expected an object of named arguments, got an array"},
      {Json{{"command", "nothing"}, {"args", "x"}},
       "invalid args for command `nothing`: expected an object of named arguments, got a text"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.message), c.error) << c.message.dump();
}

// These errors are thrown by the CommandArgs accessors inside the handler and become text in
// runCommandHandler(). The number 1 is not taken for true, and a null `dirty` is a wrong type, not
// a missing key.
TEST_F(CommandRouterTest, ArgumentErrorsUseOneFixedForm) {
  const struct {
    Json args;
    std::string error;
  } cases[] = {
      {Json{{"title", "A"}},
       "invalid args `dirty` for command `set_state`: missing required key `dirty`"},
      {Json{{"dirty", "yes"}, {"title", "A"}},
       "invalid args `dirty` for command `set_state`: expected a boolean, got a text"},
      {Json{{"dirty", nullptr}, {"title", "A"}},
       "invalid args `dirty` for command `set_state`: expected a boolean, got null"},
      {Json{{"dirty", 1}, {"title", "A"}},
       "invalid args `dirty` for command `set_state`: expected a boolean, got a number"},
      {Json{{"dirty", false}},
       "invalid args `title` for command `set_state`: missing required key `title`"},
      {Json{{"dirty", false}, {"title", Json::array()}},
       "invalid args `title` for command `set_state`: expected a text, got an array"},
      // Names are exact: a differently cased key is not the argument.
      {Json{{"Dirty", true}, {"title", "A"}},
       "invalid args `dirty` for command `set_state`: missing required key `dirty`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf({{"command", "set_state"}, {"args", c.args}}), c.error) << c.args.dump();
  }
}

// Nullable does not mean loosely typed: the text `{}` is refused as an object and not parsed, and
// the number 5 is not turned into a text.
TEST_F(CommandRouterTest, NullableArgumentsAcceptNullAndAbsence) {
  const struct {
    Json args;
    Json result;
  } accepted[] = {
      {Json::object(), {{"token", nullptr}, {"data", nullptr}}},
      {Json{{"token", nullptr}, {"data", nullptr}}, {{"token", nullptr}, {"data", nullptr}}},
      {Json{{"token", "t-1"}, {"data", {{"a", 1}}}}, {{"token", "t-1"}, {"data", {{"a", 1}}}}},
  };
  for (const auto& c : accepted) {
    const auto outcome = call({{"command", "maybe"}, {"args", c.args}});
    ASSERT_TRUE(outcome.ok()) << c.args.dump() << ": " << *outcome.error;
    EXPECT_EQ(outcome.value, c.result);
  }
  EXPECT_EQ(errorOf({{"command", "maybe"}, {"args", {{"token", 5}}}}),
            "invalid args `token` for command `maybe`: expected a text or null, got a number");
  EXPECT_EQ(errorOf({{"command", "maybe"}, {"args", {{"data", "{}"}}}}),
            "invalid args `data` for command `maybe`: expected an object or null, got a text");
}

// Covers two of the catch branches: the first two handlers throw exceptions whose what() text is
// passed on, while the thrown 42 carries no text, so the answer names the command instead.
TEST_F(CommandRouterTest, AnythingAHandlerThrowsBecomesOneErrorText) {
  router_.add("own_check", Execution::kCommandThread,
              [](const CommandArgs&) -> Json { throw CommandError("Not a workbook file."); });
  router_.add("os_error", Execution::kCommandThread, [](const CommandArgs&) -> Json {
    throw std::runtime_error("Permission denied (os error 13)");
  });
  router_.add("odd_throw", Execution::kCommandThread, [](const CommandArgs&) -> Json { throw 42; });
  EXPECT_EQ(errorOf({{"command", "own_check"}}), "Not a workbook file.");
  EXPECT_EQ(errorOf({{"command", "os_error"}}), "Permission denied (os error 13)");
  EXPECT_EQ(errorOf({{"command", "odd_throw"}}),
            "command `odd_throw` failed with an unknown error");
}

TEST_F(CommandRouterTest, WorkerCommandsRunOffThreadAndAnswerThroughThePostedTask) {
  const auto testThread = std::this_thread::get_id();
  std::thread::id handlerThread;
  router_.add("slow_read", Execution::kWorker, [&handlerThread](const CommandArgs& args) -> Json {
    handlerThread = std::this_thread::get_id();
    return {{"path", args.text("path")}};
  });

  std::optional<CommandOutcome> answer;
  std::thread::id replyThread;
  // The message is a temporary, gone when this statement ends. The worker may start later, which
  // is why dispatch() copies the arguments into the call.
  router_.dispatchMessage({{"command", "slow_read"}, {"args", {{"path", "/tmp/a.tcalc"}}}},
                          [&](CommandOutcome outcome) {
                            replyThread = std::this_thread::get_id();
                            answer = outcome;
                          });
  // No race even if the worker has already finished: its reply sits in `main_` until runNext() is
  // called.
  EXPECT_FALSE(answer.has_value());  // only the main loop may answer
  ASSERT_TRUE(main_.runNext());
  ASSERT_TRUE(answer.has_value());
  ASSERT_TRUE(answer->ok()) << *answer->error;
  EXPECT_EQ(answer->value, (Json{{"path", "/tmp/a.tcalc"}}));
  // `handlerThread` is written on the worker without a lock of its own. Posting and taking the
  // task under the queue's mutex puts that write before this read.
  EXPECT_NE(handlerThread, testThread);
  EXPECT_EQ(replyThread, testThread);
}

// With two workers either call may finish first, so the texts are sorted before they are compared.
TEST_F(CommandRouterTest, WorkerFailuresComeBackAsErrorText) {
  router_.add("crash", Execution::kWorker,
              [](const CommandArgs&) -> Json { throw std::runtime_error("disk on fire"); });
  router_.add("needs_token", Execution::kWorker,
              [](const CommandArgs& args) -> Json { return args.text("token"); });

  std::vector<std::string> errors;
  // Copied into both replies, which share `errors`. No lock is needed, since both run on the test
  // thread inside runNext().
  auto collect = [&errors](CommandOutcome outcome) {
    errors.push_back(outcome.error.value_or("(succeeded)"));
  };
  router_.dispatchMessage({{"command", "crash"}}, collect);
  router_.dispatchMessage({{"command", "needs_token"}}, collect);
  ASSERT_TRUE(main_.runNext());
  ASSERT_TRUE(main_.runNext());
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "disk on fire",
                        "invalid args `token` for command `needs_token`: missing required key "
                        "`token`"}));
}

// Each slot counts the answers that carry its own number. A lost or swapped reply leaves a 0 and a
// repeated one gives a 2, so 200 slots holding exactly 1 prove a one-to-one match.
TEST_F(CommandRouterTest, ManyWorkerCommandsEachAnswerExactlyOnce) {
  router_.add("echo", Execution::kWorker,
              [](const CommandArgs& args) -> Json { return args.text("v"); });
  constexpr int kCalls = 200;
  std::vector<int> answers(kCalls, 0);
  for (int i = 0; i < kCalls; ++i) {
    router_.dispatchMessage({{"command", "echo"}, {"args", {{"v", std::to_string(i)}}}},
                            [&answers, i](CommandOutcome outcome) {
                              if (outcome.ok() && outcome.value == std::to_string(i)) ++answers[i];
                            });
  }
  for (int i = 0; i < kCalls; ++i) ASSERT_TRUE(main_.runNext());
  // Shut down before counting, so that no worker can still post an extra reply after the queue was
  // found empty.
  pool_.shutdown();
  EXPECT_EQ(main_.pending(), 0u);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), kCalls);
}

// submit() refuses after shutdown, so dispatch() replies on the calling thread. That is why
// errorOf() can be used here for a worker command without running the queue.
TEST_F(CommandRouterTest, WorkerCommandsAfterShutdownAreAnsweredAtOnce) {
  router_.add("late", Execution::kWorker, [](const CommandArgs&) -> Json { return 1; });
  pool_.shutdown();
  EXPECT_EQ(errorOf({{"command", "late"}}),
            "command `late` was not run: the program is shutting down");
}

TEST(JsonText, InvalidUtf8IsReplacedInsteadOfAborting) {
  // File names need not be UTF-8; the result must still reach the page.
  const Json result = {{"path", std::string("/home/ana/ra\xe8un.ods")}};
  // E8 opens a three-byte sequence, but `u` cannot continue it, so that single byte becomes EF BF
  // BD (U+FFFD) and the `u` is kept. In the literals, `u` also ends the hex escape because it is
  // not a hex digit.
  EXPECT_EQ(toJsonText(result), "{\"path\":\"/home/ana/ra\xef\xbf\xbdun.ods\"}");
}

// Cut-off and empty texts both give an empty optional, so a caller tests the result instead of
// catching a parse error.
TEST(JsonText, ParsingRejectsNonJsonWithoutThrowing) {
  EXPECT_FALSE(parseJsonText("{\"command\":").has_value());
  EXPECT_FALSE(parseJsonText("").has_value());
  EXPECT_EQ(parseJsonText("{\"command\":\"x\"}"), (Json{{"command", "x"}}));
}

}  // namespace
}  // namespace tavro::host
