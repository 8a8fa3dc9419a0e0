#pragma once
// Every preference key the game reads or writes, in one place. Game code names keys through
// these constants; an indexed key is its stem followed by the index: indexedKey(
// PrefKeys::Save_Car_okBuy, 12) is "Save_Car_okBuy12". Booleans are stored as 0 and 1.
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "content/map_counts.h"
#include "content/vehicle_counts.h"

struct PrefKeys {
  // Plain keys.
  static constexpr std::string_view CoinGame = "CoinGame";
  static constexpr std::string_view Save_CarPlay = "Save_CarPlay";
  static constexpr std::string_view Save_ChaPlay = "Save_ChaPlay";
  static constexpr std::string_view Save_MapPlay = "Save_MapPlay";
  static constexpr std::string_view selectMap = "selectMap";
  static constexpr std::string_view sound_off = "sound_off";
  static constexpr std::string_view music_off = "music_off";
  static constexpr std::string_view is_saved = "is_saved";
  static constexpr std::string_view TimeShowAdDefault = "TimeShowAdDefault";
  static constexpr std::string_view OpenAdsOnAwake = "OpenAdsOnAwake";
  static constexpr std::string_view EnableVideoOnStart = "EnableVideoOnStart";
  static constexpr std::string_view EnableVideoOnEndgame = "EnableVideoOnEndgame";
  static constexpr std::string_view EnableIconOnMenu = "EnableIconOnMenu";
  static constexpr std::string_view EnableBannerOnSetting = "EnableBannerOnSetting";
  static constexpr std::string_view EnableIconOnEndgame = "EnableIconOnEndgame";
  static constexpr std::string_view EnableBannerOnEndGame = "EnableBannerOnEndGame";
  static constexpr std::string_view Rate = "Rate";
  // Desktop settings of their own.
  static constexpr std::string_view music_volume = "music_volume";
  static constexpr std::string_view sound_volume = "sound_volume";
  static constexpr std::string_view window_x = "window_x";
  static constexpr std::string_view window_y = "window_y";
  static constexpr std::string_view window_width = "window_width";
  static constexpr std::string_view window_height = "window_height";
  static constexpr std::string_view window_fullscreen = "window_fullscreen";
  // Coins a run has earned but not yet paid into the balance: written when the end panel
  // opens, cleared with the payout, paid at the next start when a kill came between.
  static constexpr std::string_view CoinPending = "CoinPending";

  // Stems of indexed keys.
  static constexpr std::string_view Save_bestScore = "Save_bestScore";    // + map
  static constexpr std::string_view Save_Car_okBuy = "Save_Car_okBuy";    // + vehicle
  static constexpr std::string_view Save_Car_True = "Save_Car_True";      // + vehicle
  static constexpr std::string_view Save_Char_okBuy = "Save_Char_okBuy";  // + rider
  static constexpr std::string_view Save_Char_True = "Save_Char_True";    // + rider
  static constexpr std::string_view Save_Item_okBuy = "Save_Item_okBuy";  // + hazard item
  static constexpr std::string_view Save_Item_True = "Save_Item_True";    // + hazard item
  static constexpr std::string_view Save_Map_okBuy = "Save_Map_okBuy";    // + map
  static constexpr std::string_view Save_Map_True = "Save_Map_True";      // + map
};

// The content counts (kVehicleCount, kRiderCount, kItemCount, kMapCount) are the index ranges
// of indexed keys.

enum class PrefType { Int, Float, String };

/// No default: the key is only ever tested for presence, or not read while it is absent.
struct NoPrefDefault {
  friend constexpr bool operator==(NoPrefDefault, NoPrefDefault) { return true; }
};
using PrefDefault = std::variant<NoPrefDefault, int, float>;

struct PrefKeyInfo {
  std::string_view name;  // the key, or the stem of an indexed key
  PrefType type;
  int index_count;  // 0 for a plain key; else the key exists for indices 0..index_count-1
  PrefDefault default_value;
  std::string_view meaning;
};

/// The whole key table, plain keys and stems.
[[nodiscard]] std::span<const PrefKeyInfo> prefKeyTable();

/// Stem followed directly by the decimal index, no separator, no leading zeros.
[[nodiscard]] std::string indexedKey(std::string_view stem, int index);

/// The table entry of a full key ("CoinGame", "Save_Car_okBuy12"); null for a key the game
/// does not use (including an index out of its range or written with leading zeros).
[[nodiscard]] const PrefKeyInfo* findPrefKey(std::string_view key);

/// Names of the sound settings keys.
class StringName {
 public:
  static constexpr std::string_view IS_SAVED = "is_saved";
  static constexpr std::string_view MUSIC_OFF = "music_off";
  static constexpr std::string_view SOUND_OFF = "sound_off";
  // Named `auto` in the original set of names, which C++ reserves. No key uses it.
  static constexpr std::string_view auto_ = "auto_off";
};
