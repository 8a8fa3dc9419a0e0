/*
 * Runs a coin payout as two separate halves: fly_five_coins is only the picture, and pay_after is
 * the part that changes the balance. Callers start both in the same step, so the coins are in the
 * air while the routine waits. Neither half checks the other, so the amount is still paid when the
 * pool yields no coin.
 */
#include "progression/coin_payout.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/ui_system.h"
#include "presentation/CoinJump.h"
#include "presentation/controll_sound.h"
#include "progression/Scrpit_Coin.h"
#include "content/pref_keys.h"
#include "pools/PoolsControll.h"

namespace {

// A null panel, or no world or main camera, gives the origin. Without a UI system or a placement
// for the panel, its own transform position is used, with its z kept.
bc::Vec3 world_point_of(bc::GameObject* panel) {
  bc::World* w = bc::World::current_or_null();
  bc::Camera* cam = bc::Camera::main();
  if (!panel || !w || !cam) return {};
  if (auto* ui = w->system<bc::UISystem>()) {
    // Layout runs first because callers may have switched the panel on just before, and the
    // placement read next has to reflect that.
    ui->layout();
    if (auto p = ui->placement(*panel)) {
      bc::Vec3 at = cam->screen_to_world(p->map.apply(p->rect.center()));
      at.z = 0;
      return at;
    }
  }
  return panel->transform().position();
}

}  // namespace

void fly_five_coins(bc::GameObject* panel, const bc::TemplateRef& coin, const bc::Ref<bc::GameObject>& landing) {
  const bc::Vec3 around = world_point_of(panel);
  for (int i = 0; i < 5; ++i) {
    bc::GameObject* c = PoolsControll::GetObjectPool(coin);
    if (!c) continue;
    c->transform().set_position(
        {around.x + bc::random::range(-3.0f, 3.0f), around.y + bc::random::range(-3.0f, 3.0f), 0});
    if (auto* jump = c->get_component<CoinJump>()) {
      jump->destxxx = landing;
      jump->OnStartNew();
    }
  }
}

bc::Routine pay_after(float seconds, int amount, bc::Ref<bc::GameObject> panel) {
  co_await bc::realtime(seconds);
  // Everything is looked up after the wait, since the wallet and the panel may have gone
  // meanwhile. With no wallet, a stored 300 and an amount of 500 leave 800 in the store.
  if (Scrpit_Coin* wallet = Scrpit_Coin::instance.get()) {
    wallet->addcoin(amount);
  } else {
    bc::PrefStore& p = bc::PrefStore::instance();
    p.set_int(PrefKeys::CoinGame, p.get_int(PrefKeys::CoinGame, 0) + amount);
    p.flush();
  }
  if (bc::GameObject* o = panel.get()) o->set_active(false);
  controll_sound::Play2D(EffectName::coin, 0, 1.0f);
}
