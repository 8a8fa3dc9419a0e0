#pragma once
// The handlers the scenes' buttons call, in the home scene and the play scene. Scene loads
// that may show an advert wait for the facade to report it closed.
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
  /// Interstitial, then the run-ending clean-up and a replay of the chosen map.
  void RETURNgAME();
  /// 0: home; 2: pause (time scale 0); 3: resume (time scale 1).
  void settingMain(int a);
  /// A shop panel opens: the engine loop stops.
  void clickshopall();
  /// A rewarded video; its reward is the run controller's video coins.
  void xemvideo();
  /// The home screen's sound and music switches, relayed to the process's sound controller
  /// (the scene's own copy gives way to the first one).
  void clickSound();
  void clickMusic();
  /// Desktop only: closes the game.
  void quitGame();
};
