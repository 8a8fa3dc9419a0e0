/*
 * Checks the table that describes the stored preference keys and the lookup that finds an entry by
 * its full name. A key is either a plain name or a stem followed by a decimal index, and
 * indexedKey() joins the two. One test walks the table to check that it agrees with the lookup;
 * another compares chosen keys with a written list, so a changed type, default or range is
 * noticed.
 */
#include "content/pref_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(PrefKeys, IndexedKeyIsStemThenDecimalIndex) {
  EXPECT_EQ(indexedKey(PrefKeys::Save_Car_okBuy, 12), "Save_Car_okBuy12");
  EXPECT_EQ(indexedKey(PrefKeys::Save_bestScore, 0), "Save_bestScore0");
  EXPECT_EQ(indexedKey(PrefKeys::Save_Map_True, 16), "Save_Map_True16");
}

TEST(PrefKeys, EveryTableKeyIsFoundUnderItsFullNames) {
  std::set<std::string_view> names;
  // Taken by reference because the checks below compare addresses: the lookup must return this
  // very entry, not an equal copy.
  for (const PrefKeyInfo& k : prefKeyTable()) {
    EXPECT_TRUE(names.insert(k.name).second) << "twice in the table: " << k.name;
    EXPECT_FALSE(k.meaning.empty()) << k.name;
    // A count of 0 marks a plain key, found under its name alone. Any other count makes the name a
    // stem, valid only with an index from 0 to count - 1.
    if (k.index_count == 0) {
      EXPECT_EQ(findPrefKey(k.name), &k) << k.name;
      continue;
    }
    EXPECT_EQ(findPrefKey(k.name), nullptr) << "a bare stem is no key: " << k.name;
    for (int i = 0; i < k.index_count; ++i) EXPECT_EQ(findPrefKey(indexedKey(k.name, i)), &k) << k.name << i;
    // The index equal to the count is the first one out of range; -1 makes a name with a minus
    // sign, which must not be read as a number.
    EXPECT_EQ(findPrefKey(indexedKey(k.name, k.index_count)), nullptr) << k.name;
    EXPECT_EQ(findPrefKey(indexedKey(k.name, -1)), nullptr) << k.name;
  }
}

TEST(PrefKeys, TheGamesKeysWithTypeDefaultAndRange) {
  // In rows with known set to false, the type and default are only fillers, since the loop goes on
  // before comparing them. NoPrefDefault differs from a default of 0: the key exists but has no
  // value to fall back on.
  struct Case {
    std::string key;
    bool known;
    PrefType type;
    PrefDefault def;
  } cases[] = {
      {"CoinGame", true, PrefType::Int, 0},
      {"Save_CarPlay", true, PrefType::Int, 0},
      {"Save_ChaPlay", true, PrefType::Int, 0},
      {"Save_MapPlay", true, PrefType::Int, 0},
      // The last index of each range is a key; one past it is none.
      {indexedKey(PrefKeys::Save_bestScore, kMapCount - 1), true, PrefType::Int, 0},
      {indexedKey(PrefKeys::Save_bestScore, kMapCount), false, PrefType::Int, 0},
      {indexedKey(PrefKeys::Save_Car_okBuy, kVehicleCount - 1), true, PrefType::Int, 0},
      {indexedKey(PrefKeys::Save_Car_okBuy, kVehicleCount), false, PrefType::Int, 0},
      {"Save_Car_True0", true, PrefType::Int, 0},
      {indexedKey(PrefKeys::Save_Char_okBuy, kRiderCount - 1), true, PrefType::Int, 0},
      {indexedKey(PrefKeys::Save_Char_True, kRiderCount), false, PrefType::Int, 0},
      {indexedKey(PrefKeys::Save_Item_okBuy, kItemCount - 1), true, PrefType::Int, 0},
      {indexedKey(PrefKeys::Save_Item_True, kItemCount), false, PrefType::Int, 0},
      {indexedKey(PrefKeys::Save_Map_okBuy, kMapCount - 1), true, PrefType::Int, 0},
      {indexedKey(PrefKeys::Save_Map_True, kMapCount), false, PrefType::Int, 0},
      {"selectMap", true, PrefType::Int, 0},
      {"sound_off", true, PrefType::Int, NoPrefDefault{}},
      {"music_off", true, PrefType::Int, NoPrefDefault{}},
      {"is_saved", true, PrefType::String, NoPrefDefault{}},
      {"TimeShowAdDefault", true, PrefType::Float, 45.0f},
      {"OpenAdsOnAwake", true, PrefType::Int, 0},
      {"EnableVideoOnStart", true, PrefType::Int, 0},
      {"EnableVideoOnEndgame", true, PrefType::Int, 0},
      {"EnableIconOnMenu", true, PrefType::Int, 0},
      {"EnableBannerOnSetting", true, PrefType::Int, 0},
      {"EnableIconOnEndgame", true, PrefType::Int, 0},
      {"EnableBannerOnEndGame", true, PrefType::Int, 0},
      {"Rate", true, PrefType::Int, 0},
      // Keys are case-sensitive, indices have no leading zeros, no separator.
      {"coingame", false, PrefType::Int, 0},
      {"Save_Car_okBuy012", false, PrefType::Int, 0},
      {"Save_Car_okBuy_1", false, PrefType::Int, 0},
      {"Save_Car_okBuy+1", false, PrefType::Int, 0},
      {"auto_off", false, PrefType::Int, 0},
  };
  for (const Case& c : cases) {
    const PrefKeyInfo* k = findPrefKey(c.key);
    // Compared with the expected flag, so a key that should be unknown but is found fails as well.
    ASSERT_EQ(k != nullptr, c.known) << c.key;
    if (!k) continue;
    EXPECT_EQ(k->type, c.type) << c.key;
    EXPECT_EQ(k->default_value, c.def) << c.key;
  }
}

TEST(PrefKeys, StringNameHoldsTheSoundKeys) {
  EXPECT_EQ(StringName::IS_SAVED, PrefKeys::is_saved);
  EXPECT_EQ(StringName::MUSIC_OFF, PrefKeys::music_off);
  EXPECT_EQ(StringName::SOUND_OFF, PrefKeys::sound_off);
  // This name is checked by its text alone and left out of the loop below, because "auto_off" is
  // not a key in the table.
  EXPECT_EQ(StringName::auto_, "auto_off");
  for (std::string_view name : {StringName::IS_SAVED, StringName::MUSIC_OFF, StringName::SOUND_OFF}) {
    EXPECT_NE(findPrefKey(name), nullptr) << name;
  }
}

}  // namespace
