/*
 * Holds the table that describes the preference keys and turns full key strings back into its
 * entries. A plain key is matched whole, while an indexed key is split into stem and number, and
 * the number is checked against the entry's index_count. indexedKey builds the form that
 * findPrefKey accepts, so the two must keep the same spelling rules.
 */
#include "content/pref_keys.h"

#include <array>
#include <charconv>

namespace {

using P = PrefKeys;
constexpr NoPrefDefault kNone{};

// The array size must follow the number of rows: too small does not compile, too large adds
// zero-filled entries at the end. The type of a default's literal picks the variant's alternative,
// so a Float row needs a float literal such as 45.0f; a plain 45 would be held as an int.
constexpr std::array<PrefKeyInfo, 34> kTable{{
    {P::CoinGame, PrefType::Int, 0, 0, "Coin balance; written by the wallet after every change, flushed."},
    {P::Save_CarPlay, PrefType::Int, 0, 0, "Vehicle in use; also the index of the engine loop sound."},
    {P::Save_ChaPlay, PrefType::Int, 0, 0, "Rider in use."},
    {P::Save_MapPlay, PrefType::Int, 0, 0, "Map chosen; picks the best-score key and the per-map tuning."},
    {P::Save_bestScore, PrefType::Int, kMapCount, 0,
     "Best score on the map given by Save_MapPlay when the key is built (a random map counts for the chosen one)."},
    {P::Save_Car_okBuy, PrefType::Int, kVehicleCount, 0, "1: the vehicle is owned."},
    {P::Save_Car_True, PrefType::Int, kVehicleCount, 0, "1: the vehicle is the one in use (check mark)."},
    {P::Save_Char_okBuy, PrefType::Int, kRiderCount, 0, "1: the rider is owned."},
    {P::Save_Char_True, PrefType::Int, kRiderCount, 0, "1: the rider is the one in use."},
    {P::Save_Item_okBuy, PrefType::Int, kItemCount, 0, "1: the hazard item is owned."},
    {P::Save_Item_True, PrefType::Int, kItemCount, 0, "1: the item was the last one placed or bought (check mark)."},
    {P::Save_Map_okBuy, PrefType::Int, kMapCount, 0, "1: the map is owned."},
    {P::Save_Map_True, PrefType::Int, kMapCount, 0, "1: the map is the chosen one (check mark)."},
    {P::selectMap, PrefType::Int, 0, 0,
     "Daily reward: streak day offered (0-6), 7 once the seven days are through; every write flushed."},
    {P::sound_off, PrefType::Int, 0, kNone, "1: sound effects muted; not read while is_saved is absent."},
    {P::music_off, PrefType::Int, 0, kNone, "1: music muted; not read while is_saved is absent."},
    {P::is_saved, PrefType::String, 0, kNone,
     "Written as \"true\" with the two sound keys; only its presence is tested."},
    {P::TimeShowAdDefault, PrefType::Float, 0, 45.0f, "Minimum seconds between two interstitial adverts."},
    {P::OpenAdsOnAwake, PrefType::Int, 0, 0,
     "1: an interstitial may show before the first interval has passed, while none has been shown."},
    {P::EnableVideoOnStart, PrefType::Int, 0, 0,
     "1: the cross-promotion video may play once, the first time the menu is shown."},
    {P::EnableVideoOnEndgame, PrefType::Int, 0, 0, "1: the cross-promotion video may play in the play scene."},
    {P::EnableIconOnMenu, PrefType::Int, 0, 0, "1: the cross-promotion icon is shown (the menu-icon value)."},
    {P::EnableBannerOnSetting, PrefType::Int, 0, 0, "1: the cross-promotion banner is shown."},
    {P::EnableIconOnEndgame, PrefType::Int, 0, 0, "The configuration's end-of-game icon value; not read."},
    {P::EnableBannerOnEndGame, PrefType::Int, 0, 0, "The configuration's end-of-game banner value; not read."},
    {P::Rate, PrefType::Int, 0, 0, "1 would stop the rating action from opening the store page; never written."},
    {P::CoinPending, PrefType::Int, 0, 0,
     "Coins a run earned and has not paid yet; paid into CoinGame at the next start after a kill."},
    {P::music_volume, PrefType::Int, 0, 100, "Music volume, 0 to 100, beside the music switch."},
    {P::sound_volume, PrefType::Int, 0, 100, "Sound effect volume, 0 to 100, beside the sound switch."},
    {P::window_x, PrefType::Int, 0, kNone, "The window's left edge on the desktop at the last exit."},
    {P::window_y, PrefType::Int, 0, kNone, "The window's top edge on the desktop at the last exit."},
    {P::window_width, PrefType::Int, 0, kNone, "The window's width in pixels at the last exit (windowed)."},
    {P::window_height, PrefType::Int, 0, kNone, "The window's height in pixels at the last exit (windowed)."},
    {P::window_fullscreen, PrefType::Int, 0, 0, "1: the game was full screen (F11) at the last exit."},
}};

}  // namespace

// The span views constant static storage, so it and pointers to its entries stay valid for the
// whole run.
std::span<const PrefKeyInfo> prefKeyTable() { return kTable; }

// Does not check the index. A negative or too large one still gives a string, but findPrefKey
// returns null for it.
std::string indexedKey(std::string_view stem, int index) {
  std::string key(stem);
  key += std::to_string(index);
  return key;
}

const PrefKeyInfo* findPrefKey(std::string_view key) {
  for (const PrefKeyInfo& k : kTable) {
    if (k.index_count == 0) {
      if (key == k.name) return &k;
      continue;
    }
    // A key that fails under one stem goes on to the remaining rows; null is returned after the
    // last.
    if (!key.starts_with(k.name)) continue;
    std::string_view digits = key.substr(k.name.size());
    // Refuses the bare stem and leading zeros, so each index has one spelling: "Save_Map_True7"
    // passes and "Save_Map_True07" does not. A single "0" is allowed.
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) continue;
    int index = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // from_chars stops at the first character that is not a digit, so end must reach the end of
    // the text: "12x" is refused. It also accepts a minus sign, hence the test for index >= 0, and
    // reports overflow through ec. "Save_Car_okBuy21" is found with 22 vehicles,
    // "Save_Car_okBuy22" is not.
    if (ec == std::errc{} && end == digits.data() + digits.size() && index >= 0 && index < k.index_count) return &k;
  }
  return nullptr;
}
