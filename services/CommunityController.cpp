/*
 * Settles the page addresses in two steps: awake fills those left empty from the service settings,
 * then start picks the one used for rating, so it needs awake to have run.
 */
#include "services/CommunityController.h"

#include "engine/net/url_opener.h"
#include "engine/sdk/services.h"

namespace ZelvatMobileAds {

void CommunityController::awake() {
  const bc::sdk::ServiceSettings& s = bc::sdk::services().settings;
  // An address already set on the component wins over the setting.
  if (urlIOS.empty()) urlIOS = s.store_page_ios;
  if (urlAndroid.empty()) urlAndroid = s.store_page_android;
  if (urlFacebook.empty()) urlFacebook = s.facebook_page;
  if (urlInstagram.empty()) urlInstagram = s.instagram_page;
}

void CommunityController::start() { url = urlAndroid; }

void CommunityController::RateGame() { bc::net::open_url(url); }
void CommunityController::OpenFacebookZelvat() { bc::net::open_url(urlFacebook); }
void CommunityController::OpenInstagramZelvat() { bc::net::open_url(urlInstagram); }

}  // namespace ZelvatMobileAds
