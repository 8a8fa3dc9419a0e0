/*
 * Passes requests from the screens on to whichever advert provider or community links the lookups
 * return at that moment. The member advert calls go through the static interstitial and rewarded,
 * so both entrances share one fallback: with no provider the closed callback runs and the result
 * is false. The second half plays back planned advert outcomes in place of a network, either
 * finishing an advert inside the request or parking its ending until close_shown runs.
 */
#include "services/BridgeController.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "content/pref_keys.h"

namespace Zelvat::Bridge {

namespace {
// Two cases end in null: an empty std::function, which would throw if called, and a lookup that
// finds nothing. Callers test the pointer.
AdvertProvider* adverts() { return BridgeController::find_adverts ? BridgeController::find_adverts() : nullptr; }
CommunityLinks* community() { return BridgeController::find_community ? BridgeController::find_community() : nullptr; }
}  // namespace

void BridgeController::awake() {
  // A second copy leaves before touching instance, so the first one stays registered.
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&game_object());
}

void BridgeController::on_destroy() {
  // A rejected copy is destroyed too; the comparison keeps its end from clearing the reference to
  // the surviving one.
  if (instance.get() == this) instance = nullptr;
}

void BridgeController::ShowBannerAd() {
  bc::log::info("=====Banner Show success!=====");
  if (AdvertProvider* a = adverts()) a->ShowBanner();
}

void BridgeController::HideBannerAD() {
  bc::log::info("=====Banner Hide success!=====");
  if (AdvertProvider* a = adverts()) a->HideBanner();
}

bool BridgeController::ShowIntersitialAd(Callback onClosed) { return interstitial(std::move(onClosed)); }

bool BridgeController::ShowRewardedAd(Callback onRewarded, Callback onClosed) {
  return rewarded(std::move(onRewarded), std::move(onClosed));
}

void BridgeController::RateGame(Callback onRateRewarded) {
  bc::log::info("=====Rate Success=====");
  // The callback runs on each call. A stored 1 only holds back the store page, and it is read
  // after the listeners, so a value they write counts.
  onRateRewarded.invoke();
  if (bc::PrefStore::instance().get_int(PrefKeys::Rate, 0) == 1) return;
  if (CommunityLinks* c = community()) c->OpenStorePage();
}

void BridgeController::ShareGame(Callback onShareRewarded) {
  bc::log::info("=====Share Success=====");
  onShareRewarded.invoke();
}

void BridgeController::PublishHighScore(int score) { bc::log::info("=====Publish Score:", score, "Success====="); }

void BridgeController::ShowLeaderBoard() { bc::log::info("=====Show Leaderboard success!====="); }

void BridgeController::ShowFacebook(Callback onOpenFBRewarded) {
  bc::log::info("=====Show Facebook Success=====");
  onOpenFBRewarded.invoke();
  if (CommunityLinks* c = community()) c->OpenFacebookZelvat();
}

void BridgeController::ShowInstagram(Callback onInstaRewarded) {
  bc::log::info("=====Show Instagram Success=====");
  onInstaRewarded.invoke();
  if (CommunityLinks* c = community()) c->OpenInstagramZelvat();
}

void BridgeController::ShowTwitter(Callback onTwitterRewarded) {
  bc::log::info("=====Show Twitter Success=====");
  onTwitterRewarded.invoke();
}

void BridgeController::Moregames() { bc::log::info("=====Show Moregames success!====="); }

void BridgeController::CheckTutComplete(int) { bc::log::info("=====Tuturial success!====="); }

void BridgeController::TrackingDataGame(std::string_view eventName) {
  // Without a recorder the event is dropped. The recorder gets a view, so it must copy the name if
  // it keeps it.
  if (track_event) track_event(eventName);
}

void BridgeController::ShowWebsite() { bc::log::info("=====Show Website success!====="); }

bool BridgeController::interstitial(Callback onClosed) {
  bc::log::info("=====Intersitial Show success!=====");
  // The provider takes over the callback and the duty to run it; the lines below are reached only
  // without a provider.
  if (AdvertProvider* a = adverts()) return a->ShowIntersitial(std::move(onClosed));
  onClosed.invoke();
  return false;
}

bool BridgeController::rewarded(Callback onRewarded, Callback onClosed) {
  bc::log::info("=====Rewarded Show success!=====");
  if (AdvertProvider* a = adverts()) return a->ShowRewarded(std::move(onRewarded), std::move(onClosed));
  onClosed.invoke();
  return false;
}

ScriptedAdvertProvider::Outcome ScriptedAdvertProvider::next(std::vector<Outcome>& plan, int& used) {
  // The position moves only when an entry is taken. With {Watched, Skipped} the third request
  // gives NotReady and used stays 2, so an entry appended later is still played.
  if (used >= static_cast<int>(plan.size())) return Outcome::NotReady;
  return plan[used++];
}

bool ScriptedAdvertProvider::ShowIntersitial(Callback on_closed) {
  ++interstitial_requests;
  // Watched and Skipped count alike here: either one means the interstitial was shown.
  if (next(interstitials, interstitials_used_) == Outcome::NotReady) {
    on_closed.invoke();
    return false;
  }
  if (close_later)
    open_.push_back([on_closed] { on_closed.invoke(); });
  else
    on_closed.invoke();
  return true;
}

bool ScriptedAdvertProvider::ShowRewarded(Callback on_rewarded, Callback on_closed) {
  ++rewarded_requests;
  const Outcome o = next(rewardeds, rewardeds_used_);
  if (o == Outcome::NotReady) {
    on_closed.invoke();
    return false;
  }
  // The outcome is fixed at the request, and exactly one of the two callbacks runs. Both are
  // captured by copy because the ending may run after this call has returned.
  auto finish = [o, on_rewarded, on_closed] { (o == Outcome::Watched ? on_rewarded : on_closed).invoke(); };
  if (close_later)
    open_.push_back(finish);
  else
    finish();
  return true;
}

void ScriptedAdvertProvider::close_shown() {
  // The queue is emptied before anything runs: a callback may show another advert, which then
  // waits for the next close_shown instead of growing the list being walked.
  auto now = std::move(open_);
  open_.clear();
  for (auto& f : now) f();
}

}  // namespace Zelvat::Bridge
