#pragma once
// The rider shop of the play scene: 10 riders, on the vehicle shop's pattern.
#include "progression/shop_list.h"

class controll_shopChar : public shop_list {
 public:
  controll_shopChar();

  void start() override;
  void loadingnew();
  void loadingshopChar();
  void showcharOne(int a);
  void buttonclick_look(int a);
  void buttonclick_char(int a);
  void clickBuy();
  void clickbackChar();
};
