#pragma once
// One reusable component that gives a UI object one of 25 canned animations: pulsing,
// shaking, stamping, sliding, fading, growing in, bobbing, and laying its children out in a
// row. It starts by itself when the object becomes active (unless notAuto) and stops when the
// object becomes inactive, leaving scale, position, rotation and alpha where they were.
#include "engine/core/component.h"
#include "engine/core/math.h"

enum class UIAnim {
  scale = 0,
  vibrate = 1,
  scale_vibrate = 2,
  stamp = 3,
  move_and_fade_out = 4,
  move_and_fade_out_same_time = 5,
  move_and_fade_in_same_time = 6,
  fade_out = 7,
  fade_in = 8,
  fade_in_out = 9,
  scaleFrom = 10,
  move_to_local = 11,
  rotate = 12,
  move_to_local_zero = 13,
  scaleFrom2 = 14,
  move_and_scale_to_local = 15,
  move_and_scale_to_zezo = 16,
  move_to_pos_local = 17,
  move_to_pos_local_without_hide_par = 18,
  check_local_and_move = 19,
  move_updown = 20,
  scale_vibrate_sometime = 21,
  move_to_pos_and_stop = 22,
  move_to_local_and_stop = 23,
  move_child_horizontal = 24,
};

class UIAnimation : public bc::Component {
 public:
  UIAnim type = UIAnim::scale;
  float valueScale = 0.2f;
  float valueVibrate = 2;
  float speedMove = 20;
  float timeAlive = 2;
  float timeExtra = 0;
  bc::Vec3 posTarget{};
  bc::Vec3 posStart{};
  bool isLoop = false;
  bool isCheckLocalPos = false;
  bool notAuto = false;
  bc::Vec3 postOne{};
  bool checkPostOne = false;

  void start() override;
  void on_enable() override;

  /// Stops whatever runs and starts the kind (18, 19 and unknown numbers start nothing).
  void RunningAnim(UIAnim kind);
  void RunningAnimByControll(int kind) { RunningAnim(static_cast<UIAnim>(kind)); }
  /// Sets the alpha of every graphic on t and below it, keeping their colours.
  static void Fade(bc::GameObject& t, float alpha);

  /// The screen-ratio rule of the two named objects, for a screen of width w and height h.
  void apply_screen_ratio(float w, float h);

  bc::Routine ScaleObject();
  bc::Routine VibrateObject();
  bc::Routine ScaleVibrateObject();
  bc::Routine Stamp();
  bc::Routine MoveAndFadeOut();
  bc::Routine MoveAndFadeOutSameTime();
  bc::Routine MoveAndFadeInSameTime();
  bc::Routine FadeOut();
  bc::Routine FadeIn();
  bc::Routine FadeInOut();
  bc::Routine ScaleObjectFrom();
  bc::Routine MoveToLocal();
  bc::Routine Rotate();
  bc::Routine MoveToLocalZero();
  bc::Routine ScaleObjectFrom2();
  bc::Routine MoveAndScaleToLocal();
  bc::Routine MoveAndScaleToZezo();
  bc::Routine MoveToPosLocal();
  bc::Routine MoveUpDown();
  bc::Routine ScaleVibrateSometimeObject();
  bc::Routine MoveToPosLocalAndStop();
  bc::Routine MoveToLocalAndStop();
  bc::Routine MoveChildToHorizontal();

 private:
  [[nodiscard]] bool named_for_ratio() const;
  /// Kinds that divide by timeAlive refuse a value of 0 or less.
  [[nodiscard]] bool needs_time_alive(UIAnim kind) const;
  void pulse_step(float s, float& v, float& dir);
  void shake(float max_angle);
  void set_scale(float s);
  bc::Routine grow_in(bool frames);
  bc::Routine move_local_until(bc::Vec3 target);
};
