#pragma once
// The hazard item shop of the play scene, opened for one of the map's placement slots: place
// an owned item into the slot, or buy one (buying does not place it).
#include <vector>

#include "progression/shop_list.h"

class controll_shopItem : public shop_list {
 public:
  controll_shopItem();
  /// The placement slot being edited.
  int32_t slost = 0;

  void start() override;
  /// Called by the slot tap just before the panel opens.
  void loadingnew(int a);
  void loadingshopItem();
  void showItemOne(int a);
  void buttonclick_look(int a);
  /// Places item a into the slot being edited.
  void buttonclick_car(int a);
  void clickBuy();

  struct Utils {
    /// Every descendant of `o`, depth first, each child before its own descendants.
    [[nodiscard]] static std::vector<bc::GameObject*> GetChildren(const bc::GameObject* o);
  };
};
