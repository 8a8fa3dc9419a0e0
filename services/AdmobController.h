#pragma once
// The advertising controller: one banner, one interstitial and one rewarded video from the
// installed ad provider. Interstitials are rate-limited by a stored minimum interval on the
// game clock; every advert reloads as soon as it closes; failed interstitial and video loads
// are retried after 2, 4, 8, 16, 32 and then 64 s, ten times in a row at most. The provider's
// notifications (any thread) only set flags; the per-frame step runs the game's callbacks.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/sdk/ads.h"
#include "services/BridgeController.h"

namespace ZelvatMobileAds {

class AdmobController : public bc::Component {
 public:
  using Callback = std::function<void()>;
  static constexpr int maxRetryCount = 10;

  std::string bannerId, interstitialId, rewardedVideoId, nativeId;
  bool isLoadToFaild = true;
  bool isTestMediation = false;

  Callback onRewardedComplete, onRewardClose, onIntersitialClose;
  float lastTimeShowAds = 0;
  bool initialized = false;
  bool startShow = false;

  /// Written by the provider's notifications, read and cleared by the per-frame step.
  struct Flags {
    std::atomic<bool> bannerLoaded{false};
    std::atomic<bool> isinterstitialclosed{false}, isrewardclose{false}, isrewardcompleted{false};
    std::atomic<bool> interstitialFailedToLoad{false}, rewardedVideoFailedToLoad{false};
    std::atomic<int> currentRetryBanner{0}, currentRetryRewardedVideo{0}, currentRetryInterstitial{0};
    /// Work for the main thread (the provider's main-thread executor), run first in the frame.
    std::mutex mutex;
    std::vector<std::function<void()>> main_thread;
    bool isLoadToFaild = true;
    void on_main(std::function<void()> f);
  };
  [[nodiscard]] Flags& flags() { return *flags_; }

  /// What the facade talks to: forwards its requests here.
  [[nodiscard]] Zelvat::Bridge::AdvertProvider& bridge_side() { return bridge_side_; }

  // Stored properties (preference store).
  [[nodiscard]] static float TimeShowAdDefault();
  [[nodiscard]] static int OpenAdsOnAwake();

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  void SetAdsData(float interval, int openAdsOnAwake);
  [[nodiscard]] bool isCheckTimeShowInter();
  bool ShowBanner();
  void HideBanner();
  bool ShowIntersitial(Callback onCloseEvent);
  bool ShowRewarded(Callback onCompletedEvent, Callback onCloseEvent);
  [[nodiscard]] bool IsBannerAvailable() const;
  [[nodiscard]] bool IsInterstitialAvailable() const;
  [[nodiscard]] bool IsRewardVideoAvailable() const;
  void LoadBanner();
  void LoadInterstitial();
  void LoadRewardedVideo();
  void ShowMediationTestSuite();

 private:
  [[nodiscard]] static double now();
  void run_main_thread_work();

  class BridgeSide : public Zelvat::Bridge::AdvertProvider {
   public:
    explicit BridgeSide(AdmobController& c) : c_(c) {}
    void ShowBanner() override { c_.ShowBanner(); }
    void HideBanner() override { c_.HideBanner(); }
    bool ShowIntersitial(Zelvat::Bridge::Callback on_closed) override;
    bool ShowRewarded(Zelvat::Bridge::Callback on_rewarded, Zelvat::Bridge::Callback on_closed) override;

   private:
    AdmobController& c_;
  };

  BridgeSide bridge_side_{*this};
  std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
  std::unique_ptr<bc::sdk::AdUnit> bannerView, interstitial, rewardedVideo;
  std::vector<std::unique_ptr<bc::sdk::AdUnit>> dropped_videos_;  // replaced, not destroyed
};

}  // namespace ZelvatMobileAds
