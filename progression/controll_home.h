#pragma once
// The home screen controller. So far it holds the home screen's own state (the coin text whose
// colour the menu switches, the random-map flag the play scene reads) and empties the hazard
// placements on arrival; the decorative crash and the shop panels come with those screens.
#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/ui/text.h"

class controll_home : public bc::Component {
 public:
  static inline bc::Ref<controll_home> instance;
  /// The next run draws a random map (set by the map shop's random choice).
  static inline bool checkrdmap = false;

  bc::Ref<bc::Text> txtCoin;

  void awake() override;
  void start() override;
  void on_destroy() override;
};
