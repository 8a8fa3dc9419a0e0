#pragma once
// The remote configuration record, mapped from JSON by field name. A missing key leaves a
// number at 0 and a text empty; an integer switch is on only when it equals 1.
#include <string>

#include "engine/storage/record_fields.h"

namespace ZelvatMobileAds {

struct FileData {
  int LevelAllowADS = 0;
  int timeIntersitialDefault = 0;
  int firstTime = 0;
  int enableCrossPromotion = 0;
  std::string iconUrl;
  int menuShowIcon = 0;
  int endgameShowIcon = 0;
  std::string bannerUrl;
  int settingShowBanner = 0;
  int endgameShowBanner = 0;
  std::string videoUrl;
  int startShowVideo = 0;
  int endgameShowVideo = 0;
  std::string androidApp;
  std::string iosApp;
};

}  // namespace ZelvatMobileAds

template <>
struct bc::RecordFields<ZelvatMobileAds::FileData> {
  using F = ZelvatMobileAds::FileData;
  static constexpr auto fields = std::make_tuple(
      bc::field("LevelAllowADS", &F::LevelAllowADS), bc::field("timeIntersitialDefault", &F::timeIntersitialDefault),
      bc::field("firstTime", &F::firstTime), bc::field("enableCrossPromotion", &F::enableCrossPromotion),
      bc::field("iconUrl", &F::iconUrl), bc::field("menuShowIcon", &F::menuShowIcon),
      bc::field("endgameShowIcon", &F::endgameShowIcon), bc::field("bannerUrl", &F::bannerUrl),
      bc::field("settingShowBanner", &F::settingShowBanner), bc::field("endgameShowBanner", &F::endgameShowBanner),
      bc::field("videoUrl", &F::videoUrl), bc::field("startShowVideo", &F::startShowVideo),
      bc::field("endgameShowVideo", &F::endgameShowVideo), bc::field("androidApp", &F::androidApp),
      bc::field("iosApp", &F::iosApp));
};
