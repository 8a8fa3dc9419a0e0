#pragma once
// The handlers the scenes' buttons call: the play scene's run handlers and the home screen's
// play button. The shop and advert handlers come with those screens.
#include "engine/core/component.h"

class Click_main : public bc::Component {
 public:
  /// Arms the launch gauge.
  void clickedThis();
  /// Disarms it.
  void outThis();
  void play_game();
  /// Home screen: 0 plays (loads the play scene); 2 and 3 turn the coin text white or black.
  void clickmainHome(int a);
  /// 1: home; 0: replay the chosen map. Any other value: only the click sound.
  void clickEndGame(int a);
  void soundClick();
  /// a != 0: back to the launch view; 0: the placement view.
  void clickPorops(int a);
};
