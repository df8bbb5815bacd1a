// The function list crosses to the editor as one command.
#include <gtest/gtest.h>

#include "tavro/boundary/command_table.hpp"
#include "tavro/function_catalog.hpp"
#include "tavro/model/json_text.hpp"

namespace {

// This command works with a null engine. The count is compared with functionCatalog() itself, so a
// newly added function needs no change here.
TEST(FunctionListCommand, AnswersEveryFunctionWithItsArguments) {
  tavro::model::WorkbookModel model;
  tavro::boundary::CommandTarget target{&model, nullptr};
  const std::string text = tavro::boundary::runCommand(target, "functionList", "{}");
  auto reply = tavro::model::parseJson(text);
  ASSERT_TRUE(reply.has_value()) << text;
  ASSERT_TRUE(reply->get("ok")->isTrue()) << text;
  const auto& functions = reply->get("result")->get("functions")->asArray();
  EXPECT_EQ(functions.size(), tavro::functionCatalog().size());
  // Points into reply, which therefore has to outlive it.
  const tavro::model::JsonValue* ets = nullptr;
  for (const auto& f : functions)
    if (f.get("name")->asString() == "FORECAST.ETS.CONFINT") ets = &f;
  ASSERT_NE(ets, nullptr);
  const auto& args = ets->get("arguments")->asArray();
  // The flags agree with the brackets in the hint: three required arguments, then four optional
  // ones, so index 3 is the first optional. ellipsisAt is -1 here, where the hint shows no
  // repeating argument.
  ASSERT_EQ(args.size(), 7u);
  EXPECT_EQ(args[3].get("name")->asString(), "confidence_level");
  EXPECT_TRUE(args[3].get("optional")->isTrue());
  EXPECT_TRUE(args[0].get("optional")->isFalse());
  EXPECT_EQ(ets->get("ellipsisAt")->asNumber(), -1);
  EXPECT_EQ(ets->get("hint")->asString(),
            "FORECAST.ETS.CONFINT(target_date, values, timeline, [confidence_level], "
            "[seasonality], [data_completion], [aggregation])");
}

}  // namespace
