// End of the run: the end panel, the best score, the coin payout and the video bonus.
#include <algorithm>
#include <limits>
#include <string>

#include "progression/stored_choice.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/text.h"
#include "presentation/CoinJump.h"
#include "presentation/controll_sound.h"
#include "progression/Scrpit_Coin.h"
#include "content/pref_keys.h"
#include "pools/PoolsControll.h"
#include "run/controll_game.h"
#include "services/controll_QCCheo.h"

namespace {
void set_line(std::vector<bc::Ref<bc::Text>>& lines, size_t i, const std::string& text) {
  if (i < lines.size())
    if (bc::Text* t = lines[i].get()) t->text = text;
}
void set_text_of(bc::GameObject* o, const std::string& text) {
  if (!o) return;
  if (auto* t = o->get_component_in_children<bc::Text>(true)) t->text = text;
}
}  // namespace

void controll_game::showEndgame() {
  // A run ends once: the countdown's last step and the forced end may both get here.
  if (end_panel_open_) return;
  end_panel_open_ = true;
  // Real-time routines would go on behind the panel: the air clock scoring, and a slow motion
  // setting the time scale back to 1.
  CoroutinetimeFly.stop();
  xx = false;
  coroutineX.stop();
  checkCarDie = true;
  runsoundCar(1);
  const int coins = scoreInGame / 10;
  set_line(txtallEndGame, 0, std::to_string(coins));
  set_line(txtallEndGame, 1, std::to_string(scoreDame));
  set_line(txtallEndGame, 2, std::to_string(scoreBay) + "(~" + std::to_string(timeFly) + " Seconds)");
  set_line(txtallEndGame, 3, std::to_string(scoreQuay) + "(" + std::to_string(intFlip) + " Flips)");
  set_line(txtallEndGame, 4, std::to_string(scoreVoXUong) + "(" + std::to_string(intBra) + " Parts)");
  set_line(txtallEndGame, 5, std::to_string(scorexevo) + "(" + std::to_string(intVeh) + " Parts)");
  set_line(txtallEndGame, 6, "Score :" + std::to_string(scoreInGame));

  bc::PrefStore& prefs = bc::PrefStore::instance();
  const std::string best_key = indexedKey(PrefKeys::Save_bestScore, stored_map());
  int best = prefs.get_int(best_key, 0);
  if (best < scoreInGame) {
    best = scoreInGame;
    prefs.set_int(best_key, scoreInGame);
    prefs.flush();
  }
  set_line(txtallEndGame, 7, "BEST SCORE : " + std::to_string(best));
  // The run's own best-score line at the top agrees with the panel.
  if (bc::Text* t = txtBestScore.get()) t->text = "BEST SCORE : " + std::to_string(best);

  pending_coins_ += coins;
  // On disk before the line that says the run ended: a kill from here on cannot lose the coins.
  Scrpit_Coin::store_owed(pending_coins_);
  bc::log::info("run: ended with score ", scoreInGame, " (damage ", scoreDame, ", air ", scoreBay, ", flips ",
                scoreQuay, ", bones ", scoreVoXUong, ", wrecks ", scorexevo, "), best ", best, ", paying ", coins,
                " coins");
  bc::Time::set_time_scale(0);
  if (objEndGame) objEndGame->set_active(true);
  if (controll_QCCheo* promo = controll_QCCheo::instance.get()) promo->showiconBanner();
  start_routine(addeffectCoin(1.0f, coins));
}

void controll_game::spawn_coins(bc::Vec3 around, float spread) {
  for (int i = 0; i < 3; ++i) {
    bc::GameObject* c = PoolsControll::GetObjectPool(ObjPrefabsCoin);
    if (!c) continue;
    bc::Vec3 p = around + bc::Vec3{bc::random::range(-spread, spread), bc::random::range(-spread, spread), 0};
    p.z = 0;
    c->transform().set_position(p);
    if (auto* jump = c->get_component<CoinJump>()) {
      jump->destxxx = EndRun;
      jump->OnStartNew();
    }
  }
}

bc::Routine controll_game::addeffectCoin(float seconds, int coinff) {
  co_await bc::realtime(seconds);
  controll_sound::Play2D(EffectName::win, 0, 1.0f);
  if (objBlack) objBlack->set_active(true);
  spawn_coins(positionRunCoin ? positionRunCoin->transform().position() : bc::Vec3{}, 1.0f);
  co_await bc::realtime(seconds);
  addeffct1111CoinShop(0, coinff);
}

void controll_game::addeffct1111CoinShop(float, int coinx) {
  pending_coins_ -= coinx;
  pay(coinx, pending_coins_);
  if (objBlack) objBlack->set_active(false);
  paid_out_ = true;
}

void controll_game::rdcoinvide() {
  coinVD = bc::random::range(150, 300);
  if (objAll.size() > 9) set_text_of(objAll[9].get(), std::to_string(coinVD));
}

void controll_game::addcoinVideo() {
  set_slot(6, true);
  if (objAll.size() > 7) set_text_of(objAll[7].get(), "+" + std::to_string(coinVD));
  pending_coins_ += coinVD;
  Scrpit_Coin::store_owed(pending_coins_);
  start_routine(addeffectCoinVideo(1.0f, coinVD));
}

// The balance and what the run still owes after this payment go to disk in one commit.
void controll_game::pay(int coins, int still_owed) {
  bc::PrefStore::instance().set_int(PrefKeys::CoinPending, std::max(still_owed, 0));
  if (Scrpit_Coin* wallet = Scrpit_Coin::instance.get()) {
    wallet->addcoin(coins);
    return;
  }
  bc::PrefStore& store = bc::PrefStore::instance();
  const long long sum = static_cast<long long>(store.get_int(PrefKeys::CoinGame, 0)) + coins;
  const int balance = static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
  Scrpit_Coin::store_balance(coins, balance, std::max(still_owed, 0), " (without the wallet)");
}

bc::Routine controll_game::addeffectCoinVideo(float seconds, int coinff) {
  co_await bc::realtime(seconds);
  controll_sound::Play2D(EffectName::win, 0, 1.0f);
  bc::GameObject* panel = objAll.size() > 6 ? objAll[6].get() : nullptr;
  spawn_coins(panel ? panel->transform().position() : bc::Vec3{}, 3.0f);
  co_await bc::realtime(1.0f);
  pending_coins_ -= coinff;
  pay(coinff, pending_coins_);
  set_slot(6, false);
  rdcoinvide();
}
