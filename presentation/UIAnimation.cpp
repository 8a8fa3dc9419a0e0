/*
 * Animates an object by running a coroutine over its transform and the alpha of the graphics on
 * and below it. Becoming active leads through on_enable to RunningAnim, which stops earlier
 * routines, checks timeAlive and starts the routine for the kind. The routines share the tuning
 * fields, and some give a field their own meaning: valueScale is a pulse size, a starting scale or
 * a lowest alpha. posStart is read here but never taken from the transform, so it must be set
 * before a kind that returns to it runs.
 */
#include "presentation/UIAnimation.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"

namespace {
// Loops that advance by kStep move the same amount on each pass, however long the frame took.
// Loops that use dt() follow the frame time and stand still while it is 0.
constexpr float kStep = bc::Time::kFixedStep;
float dt() { return bc::Time::delta_time(); }
}  // namespace

void UIAnimation::start() { isCheckLocalPos = true; }

// Ties behaviour to exact object names: these two get postOne from the screen ratio and return to
// it in MoveToLocal, so renaming one changes where it lands.
bool UIAnimation::named_for_ratio() const { return name() == "xemvideoxx" || name() == "Panel_Leftxx"; }

void UIAnimation::apply_screen_ratio(float w, float h) {
  if (h <= 0) return;
  const float r = w / h;
  // A remainder under 0.1 accepts ratios from the listed number, or a multiple of it, to just
  // under 0.1 above; a ratio slightly below misses. 1024 by 768 gives 1.333, remainder 0.003, and
  // takes the raised position. 1920 by 1080 gives 1.778, which leaves 0.448 here but 0.008 against
  // 1.77 below. With no match postOne keeps its value.
  if (std::fmod(r, 1.33f) < 0.1f) {
    postOne = {posStart.x, posStart.y + 200, 0};
    return;
  }
  for (float m : {1.77f, 2.0f, 2.3f, 2.16f})
    if (std::fmod(r, m) < 0.1f) {
      postOne = {posStart.x, posStart.y, 0};
      return;
    }
}

void UIAnimation::on_enable() {
  // Settled before the animation starts, because MoveToLocal reads postOne.
  if (named_for_ratio()) {
    bc::ScreenSize s = bc::screen_size_of(world());
    apply_screen_ratio(static_cast<float>(s.width), static_cast<float>(s.height));
  }
  if (!notAuto) RunningAnim(type);
}

// A new kind that divides by timeAlive, or whose looping depends on it, has to be listed here,
// since RunningAnim checks nothing else.
bool UIAnimation::needs_time_alive(UIAnim k) const {
  switch (k) {
    case UIAnim::scale:
    // Listed although it never divides: with isLoop set and timeAlive 0 its inner loop would be
    // skipped and the outer one would spin without yielding.
    case UIAnim::vibrate:
    case UIAnim::scale_vibrate:
    case UIAnim::move_and_fade_out:
    case UIAnim::move_and_fade_out_same_time:
    case UIAnim::move_and_fade_in_same_time:
    case UIAnim::fade_out:
    case UIAnim::fade_in:
    case UIAnim::fade_in_out:
    case UIAnim::scaleFrom:
    case UIAnim::scaleFrom2:
    case UIAnim::scale_vibrate_sometime:
      return true;
    default:
      return false;
  }
}

void UIAnimation::RunningAnim(UIAnim kind) {
  // Two routines writing the same transform would fight. The stop comes before the check, so a
  // refused kind, or one that starts nothing, still ends the running animation.
  stop_all_routines();
  // Written as a negated comparison so that NaN is refused as well.
  if (needs_time_alive(kind) && !(timeAlive > 0)) {
    bc::log::error("UIAnimation on \"", name(), "\": timeAlive must be above 0 for kind ", static_cast<int>(kind),
                   ", not ", timeAlive);
    return;
  }
  switch (kind) {
    case UIAnim::scale:
      start_routine(ScaleObject());
      break;
    case UIAnim::vibrate:
      start_routine(VibrateObject());
      break;
    case UIAnim::scale_vibrate:
      start_routine(ScaleVibrateObject());
      break;
    case UIAnim::stamp:
      start_routine(Stamp());
      break;
    case UIAnim::move_and_fade_out:
      start_routine(MoveAndFadeOut());
      break;
    case UIAnim::move_and_fade_out_same_time:
      start_routine(MoveAndFadeOutSameTime());
      break;
    case UIAnim::move_and_fade_in_same_time:
      start_routine(MoveAndFadeInSameTime());
      break;
    case UIAnim::fade_out:
      start_routine(FadeOut());
      break;
    case UIAnim::fade_in:
      start_routine(FadeIn());
      break;
    case UIAnim::fade_in_out:
      start_routine(FadeInOut());
      break;
    case UIAnim::scaleFrom:
      start_routine(ScaleObjectFrom());
      break;
    case UIAnim::move_to_local:
      start_routine(MoveToLocal());
      break;
    case UIAnim::rotate:
      start_routine(Rotate());
      break;
    case UIAnim::move_to_local_zero:
      start_routine(MoveToLocalZero());
      break;
    case UIAnim::scaleFrom2:
      start_routine(ScaleObjectFrom2());
      break;
    case UIAnim::move_and_scale_to_local:
      start_routine(MoveAndScaleToLocal());
      break;
    case UIAnim::move_and_scale_to_zezo:
      start_routine(MoveAndScaleToZezo());
      break;
    case UIAnim::move_to_pos_local:
      start_routine(MoveToPosLocal());
      break;
    case UIAnim::move_updown:
      start_routine(MoveUpDown());
      break;
    case UIAnim::scale_vibrate_sometime:
      start_routine(ScaleVibrateSometimeObject());
      break;
    case UIAnim::move_to_pos_and_stop:
      start_routine(MoveToPosLocalAndStop());
      break;
    case UIAnim::move_to_local_and_stop:
      start_routine(MoveToLocalAndStop());
      break;
    case UIAnim::move_child_horizontal:
      start_routine(MoveChildToHorizontal());
      break;
    default:
      break;  // 18, 19 and numbers outside the list start nothing
  }
}

// Overwrites the alpha with no clamp and no memory of the old one, so a child meant to be half
// transparent ends opaque once its parent is faded to 1.
void UIAnimation::Fade(bc::GameObject& t, float alpha) {
  for (const auto& c : t.components())
    if (auto* g = dynamic_cast<bc::Graphic*>(c.get())) g->color.a = alpha;
  for (bc::GameObject* child : t.transform().children()) Fade(*child, alpha);
}

void UIAnimation::set_scale(float s) { transform().set_local_scale({s, s, s}); }

// Shifts all three axes equally and tracks the offset in v, so the pulse works around any base
// scale: from 1 with valueScale 0.2 it swings between about 1.2 and 0.8. v may pass the limit by
// part of a step before dir turns. Both belong to the caller and must last from call to call.
void UIAnimation::pulse_step(float s, float& v, float& dir) {
  bc::Vec3 sc = transform().local_scale();
  transform().set_local_scale({sc.x + dir * s, sc.y + dir * s, sc.z + dir * s});
  v += dir * s;
  if (dir > 0 && v >= valueScale)
    dir = -1;
  else if (dir < 0 && v <= -valueScale)
    dir = 1;
}

// Sets a random tilt instead of adding one, so repeated shakes do not drift. The earlier rotation
// is lost, and the last tilt stays until something else sets it.
void UIAnimation::shake(float max_angle) {
  transform().set_rotation(bc::Quat::from_z_deg(bc::random::range(-max_angle, max_angle)));
}

bc::Routine UIAnimation::ScaleObject() {
  set_scale(1);
  float v = 0, dir = 1;
  for (;;) {
    // With the default fields the factor is 20 * 0.2 / 2 = 2, so each frame changes the scale by 2
    // * kStep. isLoop is not consulted: this runs until stopped.
    pulse_step(speedMove * kStep * valueScale / timeAlive, v, dir);
    co_await bc::end_of_frame();
  }
}

bc::Routine UIAnimation::VibrateObject() {
  do {
    // Counts its own waits, about 80 tilts for a timeAlive of 2.
    for (float t = 0; t < timeAlive; t += 1.0f / 40) {
      shake(valueVibrate);
      co_await bc::seconds(1.0f / 40);
    }
  } while (isLoop);
}

bc::Routine UIAnimation::ScaleVibrateObject() {
  float v = 0, dir = 1;
  // Does nothing unless isLoop is set, and clearing it ends the routine at the next pass.
  while (isLoop) {
    pulse_step(valueScale / timeAlive * kStep, v, dir);
    shake(5 * valueVibrate);
    co_await bc::physics_step();
  }
}

bc::Routine UIAnimation::Stamp() {
  do {
    const bc::Vec3 s = transform().local_scale();
    transform().set_local_scale(s + bc::Vec3{valueScale, valueScale, valueScale});
    float c = valueScale;
    // c counts the enlargement down at 10 a second, so a valueScale of 1 lands in about 0.1 s. The
    // scale shrinks by the frame time read before the wait and c by the one read after it, so the
    // two can differ; setting s again below makes the landing exact and keeps repeats from
    // drifting.
    while (c > 0) {
      const float d = 10 * dt();
      bc::Vec3 now = transform().local_scale();
      transform().set_local_scale({now.x - d, now.y - d, now.z - d});
      co_await bc::end_of_frame();
      c -= 10 * dt();
    }
    transform().set_local_scale(s);
    for (int i = 0; i < 10; ++i) {
      shake(2 * valueScale);
      co_await bc::seconds(0.01f);
    }
    transform().set_rotation(bc::Quat::identity());
    co_await bc::seconds(2);
  } while (isLoop);
}

bc::Routine UIAnimation::MoveAndFadeOut() {
  bc::Vec3 vel{};
  for (;;) {
    // smooth_damp slows as it nears its goal, so the loop stops within 0.1 and the position is
    // then set exactly. posTarget is a world position here, but a local one in
    // MoveAndFadeOutSameTime.
    while ((transform().position() - posTarget).length() > 0.1f) {
      transform().set_position(bc::mathf::smooth_damp(transform().position(), posTarget, vel, timeAlive / 4, dt()));
      co_await bc::end_of_frame();
    }
    transform().set_position(posTarget);
    float a = 1;
    Fade(game_object(), a);
    while (a > 0) {
      // Fades at 2 a second, so half a second from opaque to gone, independent of timeAlive.
      a -= 2 * dt();
      Fade(game_object(), std::max(a, 0.0f));
      co_await bc::end_of_frame();
    }
    if (!isLoop) {
      game_object().set_active(false);
      co_return;
    }
    co_await bc::seconds(1);
    Fade(game_object(), 1);
    transform().set_local_position(posStart);
    // smooth_damp carries its speed in vel; without the reset the next round would begin with what
    // was left of the last.
    vel = {};
  }
}

bc::Routine UIAnimation::MoveAndFadeOutSameTime() {
  for (;;) {
    transform().set_local_position(posStart);
    bc::Vec3 vel{};
    float a = 1;
    for (float t = 0; t < timeAlive; t += kStep) {
      transform().set_local_position(
          bc::mathf::smooth_damp(transform().local_position(), posTarget, vel, timeAlive / 4, kStep));
      // Alpha falls by the same share of timeAlive that t gains, so it reaches 0 as the slide
      // ends.
      a -= kStep / timeAlive;
      Fade(game_object(), a);
      co_await bc::physics_step();
    }
    transform().set_local_position(posTarget);
    if (!isLoop) {
      // Hidden before it goes back to posStart, so the jump is not seen.
      game_object().set_active(false);
      transform().set_local_position(posStart);
      co_return;
    }
    co_await bc::seconds(1);
    Fade(game_object(), 1);
  }
}

// The first pass slides from wherever the object stands; posStart is used only to put it back for
// a repeat. Both points are world positions here.
bc::Routine UIAnimation::MoveAndFadeInSameTime() {
  for (;;) {
    Fade(game_object(), 0);
    bc::Vec3 vel{};
    float a = 0;
    for (float t = 0; t < timeAlive; t += kStep) {
      transform().set_position(bc::mathf::smooth_damp(transform().position(), posTarget, vel, timeAlive / 4, kStep));
      a += kStep / timeAlive;
      Fade(game_object(), a);
      co_await bc::physics_step();
    }
    transform().set_position(posTarget);
    if (!isLoop) {
      game_object().set_active(true);
      co_return;
    }
    co_await bc::seconds(1);
    transform().set_position(posStart);
  }
}

// Leaves the object active when it ends, unlike the two kinds that move and fade out.
bc::Routine UIAnimation::FadeOut() {
  do {
    float a = 1;
    while (a > 0) {
      a -= kStep / timeAlive;
      Fade(game_object(), a);
      co_await bc::physics_step();
    }
  } while (isLoop);
}

bc::Routine UIAnimation::FadeIn() {
  do {
    float a = 0;
    while (a < 1) {
      a += kStep / timeAlive;
      Fade(game_object(), a);
      co_await bc::physics_step();
    }
  } while (isLoop);
}

bc::Routine UIAnimation::FadeInOut() {
  // Half of timeAlive would cover the whole range from 1 to 0. The fade turns at valueScale, so
  // with 0.2 and a timeAlive of 2 it takes about 0.8 s down and 0.8 s back. With isLoop set,
  // valueScale must stay below 1, or neither inner loop would wait and the outer one would spin.
  const float rate = kStep / (timeAlive * 0.5f);
  do {
    float a = 1;
    Fade(game_object(), a);
    while (a > valueScale) {
      a -= rate;
      Fade(game_object(), a);
      co_await bc::physics_step();
    }
    while (a < 1) {
      a += rate;
      Fade(game_object(), a);
      co_await bc::physics_step();
    }
  } while (isLoop);
}

bc::Routine UIAnimation::grow_in(bool frames) {
  do {
    // The size the object has now is the size it grows to, so it must stand at full scale when
    // this starts.
    const float x = transform().local_scale().x;
    set_scale(valueScale);
    // The frame-driven form aims 0.05 too far: growing from 0.2 to 1 it runs to about 1.05, holds
    // briefly and then settles at 1.
    const float d = x - valueScale + (frames ? 0.05f : 0.0f);
    const float dir = d >= 0 ? 1.0f : -1.0f;
    const float s = d / timeAlive * kStep;
    float v = 0;
    for (;;) {
      // The factor 3 makes growth last about a third of timeAlive in steps of kStep: from 0.2 to 1
      // with timeAlive 2, each step adds 1.2 * kStep.
      const float step = dir * s * 3;
      bc::Vec3 sc = transform().local_scale();
      transform().set_local_scale({sc.x + step, sc.y + step, sc.z + step});
      v += step;
      if ((dir > 0 && v >= d) || (dir < 0 && v <= -d)) break;
      if (frames)
        co_await bc::end_of_frame();
      else
        co_await bc::physics_step();
    }
    // UI time: a panel that pops up over a paused game (time scale 0) still comes to rest.
    if (frames) co_await bc::realtime(0.04f);
    set_scale(x);
    // Growth that finishes in its first step gets here without having waited in the loop, so a
    // repeating run needs this to give the frame back.
    if (isLoop) co_await bc::end_of_frame();
  } while (isLoop);
}

bc::Routine UIAnimation::ScaleObjectFrom() { return grow_in(false); }
bc::Routine UIAnimation::ScaleObjectFrom2() { return grow_in(true); }

bc::Routine UIAnimation::MoveToLocal() {
  set_scale(1);
  // The slide starts at posTarget and ends at posStart, or at postOne for the two named objects.
  transform().set_local_position(posTarget);
  bc::Vec3 back = posStart;
  if (named_for_ratio()) {
    back = postOne;
    bc::log::info("UIAnimation ", name(), ": returns to (", postOne.x, ", ", postOne.y, ", ", postOne.z, ")");
  }
  // The exact comparison relies on move_towards landing on its goal instead of passing it.
  // speedMove must be above 0, or the goal is never reached; the other slides depend on both
  // points too.
  while (!(transform().local_position() == back)) {
    transform().set_local_position(bc::Vec3::move_towards(transform().local_position(), back, speedMove * kStep));
    co_await bc::end_of_frame();
  }
  transform().set_local_position(back);
}

bc::Routine UIAnimation::Rotate() {
  while (isLoop) {
    // speedMove is degrees per frame here: 20 makes a full turn in 18 frames.
    transform().set_rotation(transform().rotation() * bc::Quat::from_z_deg(speedMove));
    co_await bc::end_of_frame();
  }
}

bc::Routine UIAnimation::MoveToLocalZero() {
  // Overwrites the configured posTarget, so a later kind that reads it starts from this position.
  posTarget = transform().local_position();
  for (;;) {
    transform().set_local_position(bc::Vec3::move_towards(transform().local_position(), {}, speedMove * dt()));
    // With isLoop set the routine stays at zero and keeps the object active.
    if (transform().local_position() == bc::Vec3{} && !isLoop) {
      game_object().set_active(false);
      co_return;
    }
    co_await bc::end_of_frame();
  }
}

bc::Routine UIAnimation::MoveAndScaleToLocal() {
  // The place where the object stands is the goal, read before it is moved to posTarget. The last
  // line then sets posStart, so the two should match if the end is to show no jump.
  const bc::Vec3 p = transform().local_position();
  transform().set_local_position(posTarget);
  float f = 0;
  while (!(transform().local_position() == p)) {
    // Full size comes after about 0.43 s (1 / 2.3), whatever the distance. A shorter slide is
    // brought to full size after the loop.
    f = std::min(f + 2.3f * dt(), 1.0f);
    set_scale(f);
    transform().set_local_position(bc::Vec3::move_towards(transform().local_position(), p, speedMove * dt()));
    co_await bc::end_of_frame();
  }
  set_scale(1);
  transform().set_local_position(posStart);
}

namespace {
// Hides the container along with the object. With no parent nothing is hidden.
void hide_parent(bc::GameObject& o) {
  if (bc::Transform* p = o.transform().parent()) p->game_object().set_active(false);
}
}  // namespace

bc::Routine UIAnimation::MoveAndScaleToZezo() {
  float f = 1;
  while (!(transform().local_position() == posTarget)) {
    f = std::max(f - 2.3f * dt(), 0.0f);
    set_scale(f);
    transform().set_local_position(bc::Vec3::move_towards(transform().local_position(), posTarget, speedMove * dt()));
    co_await bc::end_of_frame();
  }
  // Scale and position are restored before the parent is hidden, so its next showing finds the
  // object whole and at posStart.
  set_scale(1);
  transform().set_local_position(posStart);
  hide_parent(game_object());
}

// Leaves the object at the target and hides nothing, which sets the two kinds built on it apart
// from MoveToPosLocal.
bc::Routine UIAnimation::move_local_until(bc::Vec3 target) {
  while (!(transform().local_position() == target)) {
    transform().set_local_position(bc::Vec3::move_towards(transform().local_position(), target, speedMove * dt()));
    co_await bc::end_of_frame();
  }
}

bc::Routine UIAnimation::MoveToPosLocal() {
  while (!(transform().local_position() == posTarget)) {
    transform().set_local_position(bc::Vec3::move_towards(transform().local_position(), posTarget, speedMove * dt()));
    co_await bc::end_of_frame();
  }
  // The parent goes first, so the return to posStart is not seen.
  hide_parent(game_object());
  transform().set_local_position(posStart);
}

bc::Routine UIAnimation::MoveUpDown() {
  float d = bc::random::range(0, 2) == 0 ? 1.0f : -1.0f;
  bc::Vec3 target = transform().local_position() + bc::Vec3{0, d * valueVibrate, 0};
  for (;;) {
    // Arrival is normally caught after the wait, where a new target is chosen, so this ends the
    // bobbing only when valueVibrate is 0 or too small to move the target.
    if (target == transform().local_position()) {
      set_scale(1);
      transform().set_local_position(posStart);
      hide_parent(game_object());
      co_return;
    }
    transform().set_local_position(bc::Vec3::move_towards(transform().local_position(), target, speedMove * dt()));
    co_await bc::end_of_frame();
    if (transform().local_position() == target) {
      // Turning back by the same distance makes the object swing between its starting height and
      // one side of it: from 0 with valueVibrate 2 going up, the targets run 2, 0, 2.
      d = -d;
      target = transform().local_position() + bc::Vec3{0, d * valueVibrate, 0};
    }
  }
}

bc::Routine UIAnimation::ScaleVibrateSometimeObject() {
  float v = 0, dir = 1, timer = 0;
  for (;;) {
    pulse_step(valueScale / timeAlive * kStep, v, dir);
    timer += kStep;
    // Shakes during the last second of each timeExtra cycle: with 3, two seconds of pulsing alone
    // and one with shaking. At 1 or below it shakes on every step.
    if (timer >= timeExtra - 1) shake(5 * valueVibrate);
    if (timer >= timeExtra) timer = 0;
    co_await bc::physics_step();
  }
}

bc::Routine UIAnimation::MoveToPosLocalAndStop() { return move_local_until(posTarget); }
bc::Routine UIAnimation::MoveToLocalAndStop() { return move_local_until(posStart); }

bc::Routine UIAnimation::MoveChildToHorizontal() {
  // Held as references because children can go away during the waits below.
  std::vector<bc::Ref<bc::GameObject>> kids;
  for (bc::GameObject* c : transform().children()) kids.emplace_back(c);
  const int n = static_cast<int>(kids.size());
  // The cast drops the fraction toward zero, and even counts shift by half a slot to stay centred.
  // Three children start at -310 and stand at -310, 0 and 310; four start at -620 + 155 = -465 and
  // stand at -465, -155, 155 and 465.
  float x0 = 310.0f * static_cast<float>(static_cast<int>(-n / 2.0f));
  if (n % 2 == 0) x0 += 155;
  for (auto& k : kids)
    if (k) k->transform().set_local_position(posStart);
  co_await bc::seconds(timeExtra);
  for (int i = 0; i < n; ++i) {
    const bc::Vec3 slot{x0 + 310.0f * static_cast<float>(i), 0, 0};
    // Children move one after another, each waiting for the one before to arrive. The reference is
    // tested again after every wait.
    while (kids[i] && !(kids[i]->transform().local_position() == slot)) {
      bc::Transform& t = kids[i]->transform();
      t.set_local_position(bc::Vec3::move_towards(t.local_position(), slot, speedMove * dt()));
      co_await bc::end_of_frame();
    }
    bc::log::info("UIAnimation ", name(), ": child ", i, " at x ", slot.x);
  }
}
