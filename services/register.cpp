#include "services/register.h"

#include "engine/core/types.h"
#include "services/BridgeController.h"

void register_services_types() {
  using B = BridgeController;
  bc::types()
      .add<B>("BridgeController")
      .method("ShowBannerAd", &B::ShowBannerAd)
      .method("HideBannerAD", &B::HideBannerAD)
      .method("RateGame", static_cast<void (B::*)()>(&B::RateGame))
      .method("ShareGame", static_cast<void (B::*)()>(&B::ShareGame))
      .method("ShowLeaderBoard", &B::ShowLeaderBoard)
      .method("ShowFacebook", static_cast<void (B::*)()>(&B::ShowFacebook))
      .method("ShowInstagram", static_cast<void (B::*)()>(&B::ShowInstagram))
      .method("ShowTwitter", static_cast<void (B::*)()>(&B::ShowTwitter))
      .method("Moregames", &B::Moregames)
      .method("CheckTutComplete", &B::CheckTutComplete)
      .method("ShowWebsite", &B::ShowWebsite);
}
