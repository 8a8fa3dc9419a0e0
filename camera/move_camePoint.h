#pragma once
// The camera point on "point_Now": sits at the selected vehicle's start marker (the home spot)
// and glides to the map's "point_setup" while the placement view is open, and back after it.
#include "engine/core/component.h"
#include "engine/core/math.h"

class move_camePoint : public bc::Component {
 public:
  /// The scene's camera point; a second one destroys its own object.
  static inline bc::Ref<move_camePoint> instance;

  bool runCame1 = false;  // gliding to point2
  bool runCame2 = false;  // gliding back to point1
  bc::Vec3 point1{};
  bc::Vec3 point2{};
  bc::Vec3 velocity{};

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  /// Puts the point on the run controller's start marker of the selected vehicle.
  void ddasd();
  /// To the placement view: glide out, show the item slots, widen to 25 in 0.75 s.
  void check_run1();
  /// Back to the launch view: glide home, hide the item slots, settle on 14 in 0.25 s.
  void check_run2();

 private:
  void show_item_slots(bool shown);
};
