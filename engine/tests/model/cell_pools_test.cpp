#include "tavro/model/cell_pools.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::model {
namespace {

// Texts interned one by one and in a batch share ids, repeats included, across table growth.
TEST(StringPool, BatchAndSingleInterningAgree) {
  StringPool pool;
  const std::uint32_t b = pool.intern("=B1");
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("=A" + std::to_string(i % 1500));
  texts.push_back("=B1");
  texts.push_back("");
  std::vector<std::uint32_t> ids;
  pool.internAll(texts, ids);
  ASSERT_EQ(ids.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(pool.text(ids[i]), texts[i]);
    EXPECT_EQ(pool.intern(texts[i]), ids[i]);
  }
  EXPECT_EQ(ids[texts.size() - 2], b);
  EXPECT_EQ(pool.size(), 1502u);
  pool.internAll({}, ids);
  EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace tavro::model
