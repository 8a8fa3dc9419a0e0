#pragma once
// The handlers the scenes' buttons call. Only the play-scene handlers of the run live here so
// far; the menu, shop and advert handlers come with those screens.
#include "engine/core/component.h"

class Click_main : public bc::Component {
 public:
  /// Arms the launch gauge.
  void clickedThis();
  /// Disarms it.
  void outThis();
  void play_game();
  /// 1: home; 0: replay the chosen map. Any other value: only the click sound.
  void clickEndGame(int a);
  void soundClick();
  /// a != 0: back to the launch view; 0: the placement view.
  void clickPorops(int a);
};
