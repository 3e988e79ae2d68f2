// The seeded generator: bounds, repeatability, and uniform draws and shuffles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <numeric>
#include <vector>

#include "platform/Random.h"

namespace {

using platform::Random;

TEST(Random, IntegerRangeIsHalfOpenAndEmptyRangesGiveMin) {
  Random r(1);
  struct Case {
    int min, max;
  };
  for (auto c : {Case{0, 1}, Case{-3, 2}, Case{5, 6}, Case{INT_MIN, INT_MAX}, Case{INT_MAX - 1, INT_MAX},
                 Case{INT_MIN, INT_MIN + 2}}) {
    for (int i = 0; i < 2000; ++i) {
      const int v = r.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
    }
  }
  EXPECT_EQ(r.Range(4, 4), 4);
  EXPECT_EQ(r.Range(9, 2), 9);
}

TEST(Random, FloatRangeIsInclusiveAndInsideTheBounds) {
  Random r(2);
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = r.Range(-2.0f, 3.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, -1.99f);
  EXPECT_GT(hi, 2.99f);
  EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
  const float reversed = r.Range(3.0f, 1.0f);
  EXPECT_GE(reversed, 1.0f);
  EXPECT_LE(reversed, 3.0f);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  Random a(77), b(77), c(78);
  std::vector<int> va, vb, vc;
  for (int i = 0; i < 50; ++i) {
    va.push_back(a.Range(0, 1000));
    vb.push_back(b.Range(0, 1000));
    vc.push_back(c.Range(0, 1000));
  }
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
  a.Seed(77);
  EXPECT_EQ(a.Range(0, 1000), va[0]);
}

// Draws over a small range land evenly: a biased draw (modulo on a short span) or an
// off-by-one bound shows up as a bucket far from its share.
TEST(Random, DrawsAndShufflesAreUniform) {
  Random r(3);
  constexpr int kDraws = 60000;
  std::array<int, 6> buckets{};
  for (int i = 0; i < kDraws; ++i) ++buckets[static_cast<size_t>(r.Range(0, 6))];
  for (int b : buckets) EXPECT_NEAR(b, kDraws / 6, kDraws / 6 / 10);

  // Every ordering of three items comes out about equally often.
  std::map<std::vector<int>, int> orders;
  for (int i = 0; i < 30000; ++i) {
    std::vector<int> v{1, 2, 3};
    r.Shuffle(v);
    ++orders[v];
  }
  ASSERT_EQ(orders.size(), 6u);
  for (const auto& [order, count] : orders) EXPECT_NEAR(count, 5000, 500);

  std::vector<int> many(100);
  std::iota(many.begin(), many.end(), 0);
  auto shuffled = many;
  r.Shuffle(shuffled.begin(), shuffled.end());
  EXPECT_TRUE(std::is_permutation(many.begin(), many.end(), shuffled.begin()));
  std::vector<int> none;
  r.Shuffle(none);  // empty and single lists are fine
  std::vector<int> one{5};
  r.Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{5});
}

}  // namespace
