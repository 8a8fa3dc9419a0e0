#include "actors/StickManXuong.h"

#include <algorithm>

#include "actors/actor_rules.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"

namespace {
constexpr float kGrey = 114.0f / 255.0f;
}

void StickManXuong::awake() {
  spriteThis = game_object().get_component<bc::SpriteRenderer>();
  if (bc::SpriteRenderer* s = spriteThis.get()) rimAlpha = s->outline_color.a;
}

void StickManXuong::showBone() {
  if (checkBone) return;
  abc = 255;
  checkBone = true;
  paint(1);
}

void StickManXuong::update() {
  if (checkBone) alphatext();
}

void StickManXuong::alphatext() {
  actor_rules::FadeStep f = actor_rules::fade_step(abc);
  abc = f.abc;
  paint(abc / 255.0f);
  if (f.done) {
    checkBone = false;
    game_object().set_active(false);
  }
}

void StickManXuong::paint(float alpha) {
  bc::SpriteRenderer* s = spriteThis.get();
  if (!s) return;
  s->color = bc::Color{kGrey, kGrey, kGrey, alpha};
  // The rim goes with the grey: an opaque rim left around a faded bone reads as a second,
  // unbroken outline until the object hides.
  s->outline_color.a = rimAlpha * std::max(alpha, 0.0f);
}
