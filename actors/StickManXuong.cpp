#include "actors/StickManXuong.h"

#include "actors/actor_rules.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"

namespace {
constexpr float kGrey = 114.0f / 255.0f;
}

void StickManXuong::awake() { spriteThis = game_object().get_component<bc::SpriteRenderer>(); }

void StickManXuong::showBone() {
  if (checkBone) return;
  abc = 255;
  checkBone = true;
  if (bc::SpriteRenderer* s = spriteThis.get()) s->color = bc::Color{kGrey, kGrey, kGrey, 1};
}

void StickManXuong::update() {
  if (checkBone) alphatext();
}

void StickManXuong::alphatext() {
  actor_rules::FadeStep f = actor_rules::fade_step(abc);
  abc = f.abc;
  if (bc::SpriteRenderer* s = spriteThis.get()) s->color = bc::Color{kGrey, kGrey, kGrey, abc / 255.0f};
  if (f.done) {
    checkBone = false;
    game_object().set_active(false);
  }
}
