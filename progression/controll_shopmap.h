#pragma once
// The map shop of the home scene: buy maps, play an owned map after an interstitial, play a
// random map after a rewarded video, or earn a few coins by a video when a map is too dear.
#include "engine/core/template_ref.h"
#include "progression/shop_list.h"

class controll_shopmap : public shop_list {
 public:
  controll_shopmap();

  std::vector<bc::Ref<bc::Text>> txtCoinMap, txtNameMap;
  bc::Ref<bc::GameObject> objCant;
  bc::Ref<bc::Text> txtopenCoin;
  bc::Ref<bc::GameObject> objBlack;
  bc::Ref<bc::Text> txtCoin;
  bc::TemplateRef ObjPrefabsCoin;
  bc::Ref<bc::GameObject> EndRun;
  int32_t coinff = 0;

  void start() override;
  void loadingshopMap();
  /// Buys map a (bound to its lock).
  void buttonclick_look(int a);
  /// Plays owned map a after the interstitial closes.
  void buttonclick_Map(int a);
  void maprd();
  void clickXEmvideoCoin();
  void addeffectCoin();
  void xxx();
  void addeffct1111CoinShop(float seconds, int coinx);

  /// "YOU NEED <color=orange>N</color> TO OPEN THIS MAP".
  [[nodiscard]] static std::string too_dear_message(int price);
};
