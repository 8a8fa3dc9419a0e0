/*
 * Carries advert events from the provider to the game through one shared Flags block. awake fills
 * in the unit ids, start initializes the provider and queues the first loads, and update then
 * drains the queue, schedules retries and runs the game's callbacks. The notification handlers
 * share ownership of Flags and resolve the component only in main-thread work, so a late
 * notification finds valid memory even after the component is gone. A show request that cannot be
 * met runs its close callback at once, so the caller can carry on.
 */
#include "services/AdmobController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/reachability.h"
#include "engine/sdk/services.h"
#include "engine/storage/pref_store.h"
#include "content/pref_keys.h"
#include "services/BridgeController.h"

namespace ZelvatMobileAds {
namespace {

// Null when no provider is installed, so each caller checks the result.
bc::sdk::AdProvider* provider() { return bc::sdk::services().ads.get(); }

/// An empty callback stays empty, so "if a callback was given" still means the same.
AdmobController::Callback as_function(Zelvat::Bridge::Callback cb) {
  if (cb.empty()) return {};
  return [cb = std::move(cb)] { cb.invoke(); };
}

// The failure count is raised before update reads it, so the first retry waits 2 s, not 1; from
// the sixth failure on the wait stays at 64 s.
float retry_delay(int failures) { return std::pow(2.0f, static_cast<float>(std::min(6, failures))); }

}  // namespace

void AdmobController::Flags::on_main(std::function<void()> f) {
  // Queued even on the main thread: a notification may come from inside the unit it replaces.
  std::lock_guard lock(mutex);
  main_thread.push_back(std::move(f));
}

float AdmobController::TimeShowAdDefault() {
  return bc::PrefStore::instance().get_float(PrefKeys::TimeShowAdDefault, 45.0f);
}
int AdmobController::OpenAdsOnAwake() { return bc::PrefStore::instance().get_int(PrefKeys::OpenAdsOnAwake, 0); }
double AdmobController::now() { return bc::Time::time(); }

void AdmobController::awake() {
  const bc::sdk::ServiceSettings& s = bc::sdk::services().settings;
  // An id set on the component wins; the service settings only fill in empty ones.
  if (bannerId.empty()) bannerId = s.banner_id;
  if (interstitialId.empty()) interstitialId = s.interstitial_id;
  if (rewardedVideoId.empty()) rewardedVideoId = s.rewarded_id;
  if (nativeId.empty()) nativeId = s.native_id;
  flags_->isLoadToFaild = isLoadToFaild;
}

void AdmobController::start() {
  bc::log::info("Admob units: banner ", bannerId, ", interstitial ", interstitialId, ", rewarded ", rewardedVideoId,
                ", native ", nativeId);
  if (initialized) return;
  // The notification handlers read this copy, not the component's field. It is a plain bool, so it
  // is written before initialize can set off any notification.
  flags_->isLoadToFaild = isLoadToFaild;
  bc::sdk::AdProvider* p = provider();
  if (!p) {
    bc::log::error("ads: no advert provider installed; adverts are off");
    return;
  }
  bc::Ref<AdmobController> self(this);
  p->initialize([flags = flags_, self](const std::map<std::string, bc::sdk::AdapterState>& adapters) {
    for (const auto& [name, state] : adapters)
      bc::log::info("Adapter: ", name, state == bc::sdk::AdapterState::Ready ? " is initialized." : " not ready.");
    // The adapters' answer may arrive on another thread, so the first loads wait for the next
    // update. A kind with an empty id is not loaded.
    flags->on_main([self] {
      AdmobController* c = self.get();
      if (!c) return;
      if (!c->bannerId.empty()) c->LoadBanner();
      if (!c->interstitialId.empty()) c->LoadInterstitial();
      if (!c->rewardedVideoId.empty()) c->LoadRewardedVideo();
      if (c->isTestMediation) c->ShowMediationTestSuite();
    });
  });
  // Set once initialization has been requested, not when it has finished; it keeps a second start
  // from asking again.
  initialized = true;
}

void AdmobController::on_destroy() {
  for (auto* unit : {&bannerView, &interstitial, &rewardedVideo})
    if (*unit) (*unit)->destroy();
}

void AdmobController::run_main_thread_work() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(flags_->mutex);
    // The list is swapped out under the lock and run outside it: a job that calls on_main would
    // otherwise lock the same mutex twice. Work queued meanwhile waits for the next frame.
    work.swap(flags_->main_thread);
  }
  for (auto& f : work) f();
}

void AdmobController::update() {
  // Runs before the flags are read, so after a close the replacement advert is already being
  // loaded when the game's close callback runs.
  run_main_thread_work();
  bc::sdk::AdProvider* p = provider();
  // Offline, the flags stay set, so retries and callbacks are held back until the connection
  // returns, not lost.
  if (p && p->needs_internet() && bc::net::internet_reachability() == bc::net::Reachability::NotReachable) return;
  Flags& f = *flags_;
  // exchange reads and clears in one step, so a failure reported at the same moment is not wiped
  // out unseen.
  if (f.interstitialFailedToLoad.exchange(false)) invoke("LoadInterstitial", retry_delay(f.currentRetryInterstitial));
  if (f.rewardedVideoFailedToLoad.exchange(false))
    invoke("LoadRewardedVideo", retry_delay(f.currentRetryRewardedVideo));
  if (f.isinterstitialclosed.exchange(false) && onIntersitialClose) onIntersitialClose();
  if (f.isrewardclose.exchange(false)) {
    // A close with the reward earned runs only onRewardedComplete; onRewardClose is for a video
    // closed without it.
    if (f.isrewardcompleted.exchange(false)) {
      if (onRewardedComplete) {
        // A rewarded video also restarts the interstitial interval, so the two do not follow each
        // other closely.
        lastTimeShowAds = static_cast<float>(now());
        onRewardedComplete();
      }
    } else if (onRewardClose) {
      onRewardClose();
    }
  }
}

void AdmobController::SetAdsData(float interval, int openAdsOnAwake) {
  bc::PrefStore& prefs = bc::PrefStore::instance();
  prefs.set_float(PrefKeys::TimeShowAdDefault, interval);
  prefs.set_int(PrefKeys::OpenAdsOnAwake, openAdsOnAwake);
  // The new interval counts from now, not from the last advert.
  lastTimeShowAds = static_cast<float>(now());
}

bool AdmobController::isCheckTimeShowInter() {
  const float interval = TimeShowAdDefault();
  bc::log::info("timeShowAdsFinal   ", interval);
  // With an interval of 45 and the last advert at 100 s, a request at 130 s is refused and one at
  // 145 s passes. When OpenAdsOnAwake is 1, the first interstitial skips the wait; startShow ends
  // that exception.
  return now() - lastTimeShowAds >= interval || (!startShow && OpenAdsOnAwake() == 1);
}

bool AdmobController::ShowBanner() {
  if (bannerView && flags_->bannerLoaded) {
    bannerView->show();
    return true;
  }
  return false;
}

void AdmobController::HideBanner() {
  if (bannerView) bannerView->hide();
}

bool AdmobController::ShowIntersitial(Callback onCloseEvent) {
  // Stored before any check because all three outcomes use it: called at once when nothing is
  // loaded or the interval has not passed, or from update after the advert closes.
  onIntersitialClose = std::move(onCloseEvent);
  if (!interstitial || !interstitial->is_loaded()) {
    bc::log::info("Interstitial is not ready yet");
    if (onIntersitialClose) onIntersitialClose();
    return false;
  }
  if (isCheckTimeShowInter()) {
    startShow = true;
    // The interval runs from the moment of showing, not from the close.
    lastTimeShowAds = static_cast<float>(now());
    bc::log::info("Show interstitial");
    interstitial->show();
    return true;
  }
  if (onIntersitialClose) {
    bc::log::info("Time delay:", now() - lastTimeShowAds);
    onIntersitialClose();
  }
  return false;
}

bool AdmobController::ShowRewarded(Callback onCompletedEvent, Callback onCloseEvent) {
  // Both callbacks replace those of the previous request. If no video is loaded, only the close
  // callback runs, before this returns.
  onRewardedComplete = std::move(onCompletedEvent);
  onRewardClose = std::move(onCloseEvent);
  if (rewardedVideo && rewardedVideo->is_loaded()) {
    bc::log::info("Show rewarded video");
    rewardedVideo->show();
    return true;
  }
  bc::log::info("Reward based video ad is not ready yet");
  if (onRewardClose) onRewardClose();
  return false;
}

bool AdmobController::IsBannerAvailable() const { return bannerView && flags_->bannerLoaded; }
bool AdmobController::IsInterstitialAvailable() const { return interstitial && interstitial->is_loaded(); }
bool AdmobController::IsRewardVideoAvailable() const { return rewardedVideo && rewardedVideo->is_loaded(); }

void AdmobController::LoadBanner() {
  bc::sdk::AdProvider* p = provider();
  if (bannerId.empty() || !p) return;
  if (bannerView) bannerView->destroy();
  bc::sdk::AdEvents ev;
  ev.loaded = [flags = flags_] {
    bc::log::info("Banner loaded");
    flags->currentRetryBanner = 0;
    // Set before the bridge call is queued, because ShowBanner refuses while this flag is false.
    flags->bannerLoaded = true;
    flags->on_main([] {
      if (auto* bridge = Zelvat::Bridge::BridgeController::instance.get()) bridge->ShowBannerAd();
    });
  };
  // A failed banner is not reloaded in this launch; the interstitial and the video still are.
  ev.failed_to_load = [flags = flags_](const std::string& e) {
    flags->bannerLoaded = false;
    bc::log::info("Banner failed to load: ", e);
  };
  bannerView = p->create(bc::sdk::AdKind::Banner, bannerId, std::move(ev));
  bannerView->load();
}

void AdmobController::LoadInterstitial() {
  bc::sdk::AdProvider* p = provider();
  if (!p) return;
  if (interstitial) interstitial->destroy();
  bc::Ref<AdmobController> self(this);
  bc::sdk::AdEvents ev;
  ev.loaded = [flags = flags_] { flags->currentRetryInterstitial = 0; };
  ev.failed_to_load = [flags = flags_](const std::string&) {
    // With isLoadToFaild off, a failed load is not retried.
    if (!flags->isLoadToFaild) return;
    // Ten failures in a row end the retries; a successful load sets the count back to 0.
    if (flags->currentRetryInterstitial < maxRetryCount) {
      ++flags->currentRetryInterstitial;
      flags->interstitialFailedToLoad = true;
    }
  };
  ev.closed = [flags = flags_, self] {
    bc::log::info("Interstitial closed, reloading");
    flags->isinterstitialclosed = true;
    flags->on_main([self] {
      if (AdmobController* c = self.get()) c->LoadInterstitial();
    });
  };
  interstitial = p->create(bc::sdk::AdKind::Interstitial, interstitialId, std::move(ev));
  interstitial->load();
}

void AdmobController::LoadRewardedVideo() {
  bc::sdk::AdProvider* p = provider();
  if (!p) return;
  bc::log::info("Loading rewarded video");
  bc::Ref<AdmobController> self(this);
  bc::sdk::AdEvents ev;
  ev.loaded = [flags = flags_] { flags->currentRetryRewardedVideo = 0; };
  ev.failed_to_load = [flags = flags_](const std::string&) {
    if (!flags->isLoadToFaild) return;
    if (flags->currentRetryRewardedVideo < maxRetryCount) {
      ++flags->currentRetryRewardedVideo;
      flags->rewardedVideoFailedToLoad = true;
    }
  };
  ev.failed_to_show = [] {};
  ev.earned_reward = [flags = flags_] {
    bc::log::info("Rewarded video watched");
    // Only noted here. The reward is paid out in update, once the close notification has arrived
    // too.
    flags->isrewardcompleted = true;
  };
  ev.closed = [flags = flags_, self] {
    bc::log::info("Rewarded video closed");
    flags->isrewardclose = true;
    flags->on_main([self] {
      if (AdmobController* c = self.get()) c->LoadRewardedVideo();
    });
  };
  // The old video object is dropped, not destroyed: a close notification may still be on its way.
  if (rewardedVideo) dropped_videos_.push_back(std::move(rewardedVideo));
  // Keeps the last four replaced videos: adding a fifth frees the oldest.
  if (dropped_videos_.size() > 4) dropped_videos_.erase(dropped_videos_.begin());
  if (rewardedVideoId.empty()) return;  // an empty id disables the kind
  rewardedVideo = p->create(bc::sdk::AdKind::Rewarded, rewardedVideoId, std::move(ev));
  rewardedVideo->load();
}

void AdmobController::ShowMediationTestSuite() {
  bc::log::info("Mediation Test Enable");
  if (bc::sdk::AdProvider* p = provider()) p->open_test_suite();
}

}  // namespace ZelvatMobileAds

namespace ZelvatMobileAds {

// False means the advert was not shown and on_closed, if given, has already run.
bool AdmobController::BridgeSide::ShowIntersitial(Zelvat::Bridge::Callback on_closed) {
  return c_.ShowIntersitial(as_function(std::move(on_closed)));
}

// False means on_closed, if given, has already run and no video was started for on_rewarded.
bool AdmobController::BridgeSide::ShowRewarded(Zelvat::Bridge::Callback on_rewarded,
                                               Zelvat::Bridge::Callback on_closed) {
  return c_.ShowRewarded(as_function(std::move(on_rewarded)), as_function(std::move(on_closed)));
}

}  // namespace ZelvatMobileAds
