/*
 * Runs the close protocol without a real window. Commands go through a real router to a close
 * guard and a fake window, and the fixture then plays the window's close handler by asking the
 * guard whether the close is held back. The tests read three results: the guard's flag, what the
 * fake window recorded, and the events that would have reached the page.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tavro/host/close_guard.hpp"
#include "tavro/host/command_router.hpp"
#include "tavro/host/worker_pool.hpp"

namespace tavro::host {
namespace {

// Records what the commands ask of the window. Setting `titleFailure` makes setTitle fail before
// it stores anything, so `title_` keeps its old value; requestClose only counts and starts no
// close of its own.
class FakeWindow : public WindowControl {
 public:
  std::optional<std::string> setTitle(const std::string& title) override {
    if (titleFailure) return titleFailure;
    title_ = title;
    return std::nullopt;
  }
  void requestClose() override { ++closeRequests; }

  std::string title_ = "Tavro Calculate";
  std::optional<std::string> titleFailure;
  int closeRequests = 0;
};

class CloseProtocolTest : public ::testing::Test {
 protected:
  // Posted tasks run at once on the posting thread, as there is no main loop here. The commands
  // are registered in the constructor body because `guard_` and `window_` are declared after
  // `router_` and exist only by then.
  CloseProtocolTest() : router_(pool_, [](MainThreadTask task) { task(); }) {
    registerCloseCommands(router_, guard_, window_);
  }

  // Expects the reply before dispatch returns; if none came, the caller gets a "no reply" failure
  // instead of an empty optional.
  CommandOutcome call(const std::string& command, const Json& args) {
    std::optional<CommandOutcome> answer;
    router_.dispatch(command, args, [&answer](CommandOutcome outcome) { answer = outcome; });
    return answer.value_or(CommandOutcome::failure("no reply"));
  }

  // What the window's close handler does; returns whether the close was held back.
  bool closeRequest() {
    return holdBackClose(guard_, [this](std::string_view name) { events_.emplace_back(name); });
  }

  WorkerPool pool_{1};
  CommandRouter router_;
  CloseGuard guard_;
  FakeWindow window_;
  std::vector<std::string> events_;
};

TEST_F(CloseProtocolTest, CleanWindowClosesAtOnce) {
  EXPECT_FALSE(closeRequest());
  EXPECT_TRUE(events_.empty());
}

TEST_F(CloseProtocolTest, DirtyWindowIsHeldAndEachRequestRaisesOneEvent) {
  const auto outcome = call("set_workbook_dirty", {{"dirty", true}, {"title", "Marks *"}});
  ASSERT_TRUE(outcome.ok()) << *outcome.error;
  EXPECT_TRUE(outcome.value.is_null());
  EXPECT_EQ(window_.title_, "Marks *");

  EXPECT_TRUE(closeRequest());
  EXPECT_TRUE(closeRequest());
  // The second request is not swallowed because the first is still unanswered: the page is told
  // both times.
  EXPECT_EQ(events_, (std::vector<std::string>{"tavro-dirty-close", "tavro-dirty-close"}));
  EXPECT_TRUE(guard_.dirty());  // holding back leaves the flag alone
}

TEST_F(CloseProtocolTest, ReportingCleanAgainLetsTheCloseThrough) {
  ASSERT_TRUE(call("set_workbook_dirty", {{"dirty", true}, {"title", "A *"}}).ok());
  ASSERT_TRUE(call("set_workbook_dirty", {{"dirty", false}, {"title", "A"}}).ok());
  EXPECT_FALSE(closeRequest());
  EXPECT_TRUE(events_.empty());
}

TEST_F(CloseProtocolTest, FinishCloseClearsTheFlagThenClosesTheWindow) {
  ASSERT_TRUE(call("set_workbook_dirty", {{"dirty", true}, {"title", "A *"}}).ok());
  const auto outcome = call("finish_close", Json::object());
  ASSERT_TRUE(outcome.ok()) << *outcome.error;
  EXPECT_TRUE(outcome.value.is_null());
  EXPECT_FALSE(guard_.dirty());
  // Exactly one request reaches the window, and the flag is already down, so the close that
  // follows is not held back again.
  EXPECT_EQ(window_.closeRequests, 1);
  EXPECT_FALSE(closeRequest());  // the close it asked for goes through
}

TEST_F(CloseProtocolTest, ABadReportChangesNeitherFlagNorTitle) {
  // Title missing, flag given as text, flag missing, title null. The first and last carry a valid
  // `dirty`, so a command that stored the flag before checking the title would be caught by them.
  for (const Json& args : {Json{{"dirty", true}}, Json{{"dirty", "true"}, {"title", "X *"}},
                           Json{{"title", "X *"}}, Json{{"dirty", true}, {"title", nullptr}}}) {
    const auto outcome = call("set_workbook_dirty", args);
    EXPECT_FALSE(outcome.ok()) << args.dump();
    EXPECT_FALSE(guard_.dirty()) << args.dump();
    EXPECT_EQ(window_.title_, "Tavro Calculate") << args.dump();
  }
}

TEST_F(CloseProtocolTest, ATitleFailureIsReportedButTheFlagIsAlreadyStored) {
  window_.titleFailure = "the window is closed";
  const auto outcome = call("set_workbook_dirty", {{"dirty", true}, {"title", "A *"}});
  // The caller sees the window's own error text, yet the flag was stored first, so unsaved work
  // still holds back a close when the title could not be shown.
  EXPECT_EQ(outcome.error, "the window is closed");
  EXPECT_TRUE(guard_.dirty());
  EXPECT_TRUE(closeRequest());
}

}  // namespace
}  // namespace tavro::host
