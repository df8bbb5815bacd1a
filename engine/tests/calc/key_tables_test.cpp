// The engine's tables by cell key against ordinary containers: tiles of neighbouring cells,
// inline reader sets growing into an index and shrinking back.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "calc/dependency_graph.hpp"
#include "calc/node_table.hpp"

namespace tavro::calc {
namespace {

TEST(NodeTable, AgreesWithAMap) {
  std::mt19937 rng(11);
  NodeTable<int> table;
  std::map<Key, int> expected;
  // Dense corners, sheet edges and several sheets, so tiles fill, straddle edges and grow.
  const auto randomKey = [&] {
    const std::uint32_t sid = rng() % 3;
    switch (rng() % 3) {
      case 0:
        return makeKey(sid, int(rng() % 40), int(rng() % 12));
      case 1:
        return makeKey(sid, 1048575 - int(rng() % 20), 16383 - int(rng() % 6));
      default:
        return makeKey(sid, int(rng() % 1048576), int(rng() % 16384));
    }
  };
  for (int step = 0; step < 30000; ++step) {
    const Key k = randomKey();
    if (rng() % 2) {
      table[k] = step;
      expected[k] = step;
    } else {
      const int* found = table.find(k);
      auto it = expected.find(k);
      ASSERT_EQ(found != nullptr, it != expected.end());
      if (found) {
        EXPECT_EQ(*found, it->second);
      }
    }
  }
  EXPECT_EQ(table.size(), expected.size());
  std::map<Key, int> visited;
  table.forEach([&](Key k, const int& v) { visited[k] = v; });
  EXPECT_EQ(visited, expected);
  // References stay valid while nodes are added.
  int& first = table[makeKey(0, 0, 0)];
  first = -1;
  for (int i = 0; i < 5000; ++i) table[makeKey(2, i, i % 16384)] = i;
  EXPECT_EQ(first, -1);
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.find(makeKey(0, 0, 0)), nullptr);
}

TEST(KeySet, AgreesWithASetThroughGrowthAndRemoval) {
  std::mt19937 rng(5);
  KeySet set;
  std::set<Key> expected;
  for (int step = 0; step < 20000; ++step) {
    // Sizes wander between empty, the inline few and past the indexed many.
    const Key k = rng() % (step % 4000 < 2000 ? 4 : 60);
    if (rng() % 2) {
      EXPECT_EQ(set.insert(k), expected.insert(k).second);
    } else {
      EXPECT_EQ(set.erase(k), expected.erase(k) == 1);
    }
    ASSERT_EQ(set.size(), expected.size());
    EXPECT_EQ(set.contains(k), expected.count(k) == 1);
    if (step % 97 == 0) {
      std::vector<Key> items;
      set.forEach([&](Key x) { items.push_back(x); });
      EXPECT_EQ(std::set<Key>(items.begin(), items.end()), expected);
      EXPECT_EQ(items.size(), expected.size());
    }
  }
}

}  // namespace
}  // namespace tavro::calc
