/*
 * Fills the table that bc::types() returns with the service components, binding each class to a
 * string name and some of its members to strings of their own. Each statement opens one type with
 * add, and the field and method calls chained after it describe that same type. Nothing is created
 * or called here: only the addresses of members are handed over, so the function needs no live
 * service object.
 */
#include "services/register.h"

#include "engine/core/types.h"
#include "services/AdmobController.h"
#include "services/BridgeController.h"
#include "services/CommunityController.h"
#include "services/CrossPromotionController.h"
#include "services/FacebookController.h"
#include "services/HouseAdPanel.h"
#include "services/ServiceController.h"
#include "services/TestManager.h"
#include "services/controll_QCCheo.h"

void register_services_types() {
  using B = BridgeController;
  // The casts pick the overload that takes no arguments. The bare address of an overloaded member
  // would not tell the method template which one is meant, and the line would not compile.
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

  using namespace ZelvatMobileAds;
  // ServiceController and the other unqualified names below are found through the using-directive
  // just above, so these statements have to stay after it.
  bc::types()
      .add<ServiceController>("ServiceController")
      .field("remoteConfigString", &ServiceController::remoteConfigString);
  bc::types()
      .add<AdmobController>("AdmobController")
      .field("bannerId", &AdmobController::bannerId)
      .field("interstitialId", &AdmobController::interstitialId)
      .field("rewardedVideoId", &AdmobController::rewardedVideoId)
      .field("nativeId", &AdmobController::nativeId)
      .field("isLoadToFaild", &AdmobController::isLoadToFaild)
      .field("isTestMediation", &AdmobController::isTestMediation)
      .method("LoadBanner", &AdmobController::LoadBanner)
      .method("LoadInterstitial", &AdmobController::LoadInterstitial)
      .method("LoadRewardedVideo", &AdmobController::LoadRewardedVideo)
      .method("ShowMediationTestSuite", &AdmobController::ShowMediationTestSuite);
  // RateGame is also a name under BridgeController. The two do not clash, since each belongs to
  // the type whose add opened the chain.
  bc::types()
      .add<CommunityController>("CommunityController")
      .field("urlIOS", &CommunityController::urlIOS)
      .field("urlAndroid", &CommunityController::urlAndroid)
      .field("urlFacebook", &CommunityController::urlFacebook)
      .field("urlInstagram", &CommunityController::urlInstagram)
      .method("RateGame", &CommunityController::RateGame)
      .method("OpenFacebookZelvat", &CommunityController::OpenFacebookZelvat)
      .method("OpenInstagramZelvat", &CommunityController::OpenInstagramZelvat);
  bc::types()
      .add<FacebookController>("FacebookController")
      .method("Login", &FacebookController::Login)
      .method("Share", &FacebookController::Share);
  bc::types().add<HouseAdPanel>("HouseAdPanel").method("close", &HouseAdPanel::close);
  using Zelvat::CrossPromotion::CrossPromotionController;
  // The using-declaration above brings in this single class, not the rest of its namespace.
  bc::types()
      .add<CrossPromotionController>("CrossPromotionController")
      .field("videoURLList", &CrossPromotionController::videoURLList)
      .field("AndroidAppPackageList", &CrossPromotionController::AndroidAppPackageList)
      .field("IOSAppIdList", &CrossPromotionController::IOSAppIdList)
      .field("EnableCrossPromotion", &CrossPromotionController::EnableCrossPromotion);
  // The three methods are bound, while the image, object and video references of the panel get no
  // name here.
  bc::types()
      .add<controll_QCCheo>("controll_QCCheo")
      .method("showiconBanner", &controll_QCCheo::showiconBanner)
      .method("dcmmvideo", &controll_QCCheo::dcmmvideo)
      .method("showlink", &controll_QCCheo::showlink);
  bc::types().add<Click_Pelmar>("Click_Pelmar").method("buttonIcon", &Click_Pelmar::buttonIcon);
  // An add with nothing chained to it records the type's name and no members.
  bc::types().add<Pelmar>("Pelmar");
  bc::types().add<ZelvatMobileAds::TestManager>("TestManager");
  bc::types().add<ZelvatMobileAds::TestClick>("TestClick");
}
