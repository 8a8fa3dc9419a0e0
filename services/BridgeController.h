#pragma once
// The one door through which the screens ask for adverts, rating, sharing and social pages.
// The facade forwards to an advert provider and to community links when they are plugged in
// (the service hub does that); with none, no advert is ever ready: an interstitial request
// closes at once and a rewarded request gives no reward.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"

namespace Zelvat::Bridge {

/// An event without arguments holding any number of listeners; invoking it calls every
/// listener in the order they were added. An empty one is a valid "no callback".
class Callback {
 public:
  Callback() = default;
  /// One listener; implicit so that a lambda can be passed where a callback is expected.
  template <class F>
  requires std::is_invocable_v<F&> Callback(F listener) {  // NOLINT(google-explicit-constructor)
    add(std::function<void()>(std::move(listener)));
  }

  void add(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
  }
  void invoke() const {
    // Copied first: a listener may load a scene that destroys the owner of this callback.
    const std::vector<std::function<void()>> now = listeners_;
    for (const auto& l : now) l();
  }
  [[nodiscard]] bool empty() const { return listeners_.empty(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

/// Where an advert network plugs in. Calls come on the main thread; the provider runs the
/// callbacks on the main thread too (a provider whose SDK notifies on other threads hands
/// the notification over to a per-frame step first).
class AdvertProvider {
 public:
  virtual ~AdvertProvider() = default;
  /// Shows the banner if one is loaded.
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  /// Shows an interstitial when one is loaded and may be shown now. on_closed runs exactly
  /// once: at once when none is shown, else when the shown advert is closed. True when shown.
  virtual bool ShowIntersitial(Callback on_closed) = 0;
  /// Shows a rewarded video when one is ready. on_rewarded runs after a video watched to the
  /// end; otherwise on_closed runs (at once when none is ready). True when shown.
  virtual bool ShowRewarded(Callback on_rewarded, Callback on_closed) = 0;
};

/// The store page and the maker's social pages.
class CommunityLinks {
 public:
  virtual ~CommunityLinks() = default;
  virtual void OpenStorePage() = 0;
  virtual void OpenFacebookZelvat() = 0;
  virtual void OpenInstagramZelvat() = 0;
};

class BridgeController : public bc::Component {
 public:
  /// The facade of the process: the first one created; later copies remove themselves.
  static inline bc::Ref<BridgeController> instance;

  /// Seams the service hub fills in. Each lookup runs at the moment of a request, so a
  /// provider that comes and goes with its scene object is found while it lives. Empty
  /// lookups (or ones returning null) mean "no provider".
  static inline std::function<AdvertProvider*()> find_adverts;
  static inline std::function<CommunityLinks*()> find_community;
  /// Records an analytics event by name.
  static inline std::function<void(std::string_view)> track_event;

  void awake() override;
  void on_destroy() override;

  void ShowBannerAd();
  void HideBannerAD();
  bool ShowIntersitialAd(Callback onClosed = {});
  bool ShowRewardedAd(Callback onRewarded = {}, Callback onClosed = {});
  void RateGame(Callback onRateRewarded);
  void RateGame() { RateGame(Callback{}); }  // for buttons
  void ShareGame(Callback onShareRewarded);
  void ShareGame() { ShareGame(Callback{}); }  // for buttons
  void PublishHighScore(int score);
  void ShowLeaderBoard();
  void ShowFacebook(Callback onOpenFBRewarded);
  void ShowFacebook() { ShowFacebook(Callback{}); }  // for buttons
  void ShowInstagram(Callback onInstaRewarded);
  void ShowInstagram() { ShowInstagram(Callback{}); }  // for buttons
  void ShowTwitter(Callback onTwitterRewarded);
  void ShowTwitter() { ShowTwitter(Callback{}); }  // for buttons
  void Moregames();
  void CheckTutComplete(int value);
  void TrackingDataGame(std::string_view eventName);
  void ShowWebsite();

  // The same requests for callers that may run before any facade object exists (a scene
  // started on its own): the plugged-in provider answers, or the no-provider outcome.
  static bool interstitial(Callback onClosed);
  static bool rewarded(Callback onRewarded, Callback onClosed = {});
};

/// An advert provider driven by a script, for tests: each request takes the next planned
/// outcome (or "not ready" when the plan is used up) and records what it was asked.
class ScriptedAdvertProvider : public AdvertProvider {
 public:
  enum class Outcome { NotReady, Watched, Skipped };
  std::vector<Outcome> interstitials;
  std::vector<Outcome> rewardeds;
  /// Shown adverts close when close_shown() is called, as a player closes them later.
  bool close_later = false;

  int banner_shows = 0;
  int banner_hides = 0;
  int interstitial_requests = 0;
  int rewarded_requests = 0;

  void ShowBanner() override { ++banner_shows; }
  void HideBanner() override { ++banner_hides; }
  bool ShowIntersitial(Callback on_closed) override;
  bool ShowRewarded(Callback on_rewarded, Callback on_closed) override;
  /// Closes every advert shown with close_later, in the order they were shown.
  void close_shown();

 private:
  Outcome next(std::vector<Outcome>& plan, int& used);
  int interstitials_used_ = 0;
  int rewardeds_used_ = 0;
  std::vector<std::function<void()>> open_;
};

}  // namespace Zelvat::Bridge

using Zelvat::Bridge::BridgeController;
