/*
 * Supplies the service objects where no scene has made them, and the sound rule for videos. Each
 * root is guarded by its class's static instance, so a second call leaves live objects alone.
 */
#include "services/service_objects.h"

#include "engine/core/world.h"
#include "engine/media/video_player.h"
#include "presentation/controll_sound.h"
#include "content/pref_keys.h"
#include "services/AdmobController.h"
#include "services/BridgeController.h"
#include "services/CommunityController.h"
#include "services/CrossPromotionController.h"
#include "services/FacebookController.h"
#include "services/HouseAdPanel.h"
#include "services/ServiceController.h"

namespace ZelvatMobileAds {

float video_sound_level() {
  // Without a sound controller the switch cannot be read, and the stored volume alone decides.
  if (const controll_sound* s = controll_sound::instance.get(); s && s->musicOff) return 0.0f;
  return controll_sound::volume_setting(PrefKeys::music_volume);
}

void create_service_objects_if_missing(bc::World& world) {
  // Set before the guards, so it takes effect even when every object already exists.
  bc::VideoPlayer::sound_level = video_sound_level;
  if (!Zelvat::CrossPromotion::CrossPromotionController::instance)
    world.create_object("CrossPromotionController")->add_component<Zelvat::CrossPromotion::CrossPromotionController>();
  if (!BridgeController::instance) world.create_object("BridgeController")->add_component<BridgeController>();
  // This one guard covers the hub and its four children, which are not checked one by one. The
  // hub's own component is added last, when the children are in place.
  if (!ServiceController::instance) {
    bc::GameObject* hub = world.create_object("ServiceController");
    world.create_object("AdmobController", &hub->transform())->add_component<AdmobController>();
    world.create_object("CommunityController", &hub->transform())->add_component<CommunityController>();
    world.create_object("FacebookController", &hub->transform())->add_component<FacebookController>();
    world.create_object("HouseAds", &hub->transform())->add_component<HouseAdPanel>();
    hub->add_component<ServiceController>();
  }
}

}  // namespace ZelvatMobileAds
