#pragma once
// The vehicle shop of the play scene: 22 vehicles (0 is the rider alone), previewed, bought
// or chosen; buying or choosing stores the vehicle and reloads the play scene.
#include "progression/shop_list.h"

class controll_shopCar : public shop_list {
 public:
  controll_shopCar();

  void start() override;
  /// The panel opens: preview the vehicle in use and refresh the list.
  void loadingnew();
  void loadingshopCar();
  void showcarOne(int a);
  void buttonclick_look(int a);
  void buttonclick_car(int a);
  void clickBuy();
  void clickbackCar();
};
