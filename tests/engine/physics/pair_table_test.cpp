// The contact pairs' table against a plain map: random makes and erases, with a hash that
// crowds keys into a few homes so runs wrap around the end and erases pull entries back; tags
// and states travel with their keys, and a guessed position, right or wrong, finds the same pair.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/physics/pair_table.h"

namespace bc::test {
namespace {

struct Crowded {
  size_t operator()(int k) const { return static_cast<size_t>(k % 5) * 13 + 500; }
};
struct Spread {
  size_t operator()(int k) const { return static_cast<size_t>(k) * 0x9E3779B97F4A7C15ull; }
};

template <class Hash>
void against_a_map(unsigned seed) {
  PairTable<int, int, int, Hash> table;
  std::map<int, int> want;
  std::mt19937 rng(seed);
  std::map<int, size_t> last_at;  // where each key was last found, maybe stale by now
  for (int round = 0; round < 4000; ++round) {
    const int key = static_cast<int>(rng() % 300);
    if (rng() % 3 != 0) {
      // Guesses: none, where the key was last seen (right, moved or past the end) or anywhere.
      const unsigned how = rng() % 3;
      const size_t guess = how == 0 ? ~size_t{0} : how == 1 && last_at.count(key) ? last_at[key] : rng() % 320;
      auto [at, fresh] = how == 0 ? table.try_emplace(key) : table.try_emplace(key, guess);
      last_at[key] = at;
      ASSERT_EQ(fresh, !want.count(key)) << "key " << key;
      ASSERT_EQ(table.key_at(at), key);
      if (fresh) {
        ASSERT_EQ(table.tag_at(at), 0) << "a made pair starts with a clear tag";
        table.at(at) = key * 7;
        table.tag_at(at) = key * 3 + 1;
      }
      ASSERT_EQ(table.at(at), key * 7);
      ASSERT_EQ(table.tag_at(at), key * 3 + 1) << "the tag stays with its key";
      want[key] = key * 7;
    } else if (table.size() > 0) {
      const size_t at = rng() % table.size();
      want.erase(table.key_at(at));
      table.erase_at(at);
    }
    ASSERT_EQ(table.size(), want.size());
  }
  // Every key still found where its value is, none made twice.
  std::map<int, int> seen;
  for (size_t i = 0; i < table.size(); ++i) {
    seen[table.key_at(i)] = table.at(i);
    EXPECT_EQ(table.tag_at(i), table.key_at(i) * 3 + 1);
  }
  EXPECT_EQ(seen, want);
  for (const auto& [k, v] : want) {
    auto [at, fresh] = table.try_emplace(k);
    EXPECT_FALSE(fresh) << "key " << k << " lost";
    EXPECT_EQ(table.at(at), v);
  }
}

TEST(PairTable, AgreesWithAMapThroughMakesAndErases) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    against_a_map<Crowded>(seed);
    against_a_map<Spread>(seed);
  }
}

}  // namespace
}  // namespace bc::test
