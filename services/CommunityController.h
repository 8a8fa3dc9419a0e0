#pragma once
// Opens the game's store page (for rating) and the maker's social and photo pages, with the
// system's URL opener; the addresses are the maker's settings.
#include <string>

#include "engine/core/component.h"
#include "services/BridgeController.h"

namespace ZelvatMobileAds {

class CommunityController : public bc::Component, public Zelvat::Bridge::CommunityLinks {
 public:
  std::string urlIOS, urlAndroid, urlFacebook, urlInstagram;
  /// The rating address: the Android store page once started.
  std::string url;

  void awake() override;
  void start() override;

  void RateGame();
  void OpenFacebookZelvat() override;
  void OpenInstagramZelvat() override;
  void OpenStorePage() override { RateGame(); }
};

}  // namespace ZelvatMobileAds
