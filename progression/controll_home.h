#pragma once
// The home screen controller: empties the hazard placements on arrival, opens the map shop on
// every arrival after a run has started, plays the decorative crash (the rider pinned to a
// vehicle that drives off and tears loose), pays the daily reward with its coin flight, and
// holds the coin text whose colour the menu switches and the random-map flag.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/core/template_ref.h"
#include "engine/ui/text.h"
#include "progression/rider_figure.h"

namespace bc {
class FixedJoint;
class HingeJoint;
class Rigidbody;
}  // namespace bc

class controll_home : public bc::Component {
 public:
  static inline bc::Ref<controll_home> instance;
  /// The next run draws a random map (set by the map shop's random choice).
  static inline bool checkrdmap = false;

  std::vector<bc::Ref<bc::GameObject>> clickSoundMusic;
  std::vector<bc::Ref<bc::GameObject>> clickSoundobj, clickMusicobj;
  std::vector<bc::TemplateRef> effall;
  bc::Ref<bc::Text> txtCoin;
  bc::Ref<bc::GameObject> shopmap;
  bc::Ref<RiderFigure> Stick;
  bc::Ref<bc::GameObject> carx;
  std::vector<bc::Ref<bc::GameObject>> banhxe;
  std::vector<bc::Ref<bc::Rigidbody>> rigiCar;
  float force = 500;
  float targetVelocityy = -1000;
  bc::TemplateRef ObjPrefabsCoin;
  bc::Ref<bc::GameObject> EndRun;
  bc::Ref<bc::GameObject> objBlackdaily;
  bc::Ref<bc::Text> txtCoinBlackdaily;

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Pays coinx with the daily payout effect: five coins fly, the amount is added 1 s later.
  void showCoinDaily(int coinx);
  void addeffct1111CoinShopDaily(float seconds, int coinx);
  void showRigibodyStick();
  void showRigibodycar();
  bc::Routine showoffslowGame(float timex, float xx);

 private:
  std::vector<bc::Ref<bc::FixedJoint>> rider_pins_;
};
